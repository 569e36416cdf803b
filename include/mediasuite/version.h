#pragma once
/// @file
/// The suite's release number, for the preprocessor and at run time.
///
/// One version story: these macros are the release number of the suite (the
/// CMake package `MediaSuite` and the pkg-config files carry the same
/// number; CMake reads it from this header). The shared library's SONAME
/// carries the major number (`libmediasuite.so.<major>`): the major number
/// changes whenever an application built against the previous release could
/// fail to link or run against the new one, the minor number when public
/// names are added, the patch number for fixes only. The components'
/// `Version()` text ("7.0") is the component interface's own version and
/// does not follow the release number.

#include "mediasuite/base.h"

/// Major release number: changes with every incompatible change of the
/// public headers or the shared library's symbols (and with the SONAME).
#define MEDIASUITE_VERSION_MAJOR 1
/// Minor release number: public names were added, nothing was removed.
#define MEDIASUITE_VERSION_MINOR 0
/// Patch release number: fixes only.
#define MEDIASUITE_VERSION_PATCH 0
/// The release number as text, "major.minor.patch".
#define MEDIASUITE_VERSION_STRING "1.0.0"
/// The release number as one integer, major * 10000 + minor * 100 + patch,
/// for comparisons in `#if`.
#define MEDIASUITE_VERSION \
  (MEDIASUITE_VERSION_MAJOR * 10000 + MEDIASUITE_VERSION_MINOR * 100 + MEDIASUITE_VERSION_PATCH)

/// The release number of the library the program runs with ("1.0.0"), to
/// compare with MEDIASUITE_VERSION_STRING, the number of the headers it was
/// compiled with. Any thread.
SUITE_API const char* MediaSuiteVersion();
