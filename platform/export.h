#pragma once
// SUITE_API marks what the suite's shared library exports: the classes and
// functions the public headers (include/mediasuite/) give an application.
// Everything else stays inside the library (built with hidden visibility).
#define SUITE_API __attribute__((visibility("default")))
