/*
 * Returns the version string fixed when this source is compiled.
 */
#include "mediasuite/version.h"

const char* MediaSuiteVersion() { return MEDIASUITE_VERSION_STRING; }
