/*
 * Expands one entry-point list several times, so that declarations, null-initialised slots and
 * table rows cannot drift apart. A list takes five macros, one per kind of entry, and applies the
 * matching one to each name. DECLARE_SLOTS belongs in a header and DEFINE_SLOTS in a single source
 * file per list, both at global scope because they open namespace slot.
 */
#pragma once
// Macros that turn a library's entry-point list (*_entry_points.inc) into slot
// declarations, slot definitions and the binding table.

#include "binding/entry_point.h"
#include "binding/legacy_api.h"

// The leading :: makes decltype take the library function's type, not that of the slot of the same
// name being declared.
#define SLOT_DECLARE_HEADER(name) extern decltype(&::name) name;
#define SLOT_DECLARE_LEGACY(name) extern decltype(&::legacy::name) name;

#define SLOT_DEFINE_HEADER(name) decltype(&::name) name = nullptr;
#define SLOT_DEFINE_LEGACY(name) decltype(&::legacy::name) name = nullptr;

// The slot's address is stored as void** so that one table can hold slots of different function
// types; the trailing comma separates the rows.
#define SLOT_ROW(name, optional, replacement) \
  EntryPoint{#name, reinterpret_cast<void**>(&slot::name), optional, replacement},
#define SLOT_ROW_ENTRY(name) SLOT_ROW(name, false, nullptr)
#define SLOT_ROW_DECLARED(name) SLOT_ROW(name, false, nullptr)
// Carries the address of the function in namespace legacy as the row's replacement.
#define SLOT_ROW_LEGACY(name) \
  SLOT_ROW(name, false, reinterpret_cast<void*>(&::legacy::name))
#define SLOT_ROW_OPTIONAL(name) SLOT_ROW(name, true, nullptr)
#define SLOT_ROW_OPTIONAL_LEGACY(name) \
  SLOT_ROW(name, true, reinterpret_cast<void*>(&::legacy::name))

// Declares the slots of one list in namespace slot.
#define DECLARE_SLOTS(LIST)                                                      \
  namespace slot {                                                               \
  LIST(SLOT_DECLARE_HEADER, SLOT_DECLARE_LEGACY, SLOT_DECLARE_LEGACY,            \
       SLOT_DECLARE_LEGACY, SLOT_DECLARE_LEGACY)                                 \
  }

// Defines the slots of one list and its binding table `TABLE`.
#define DEFINE_SLOTS(LIST, TABLE)                                                 \
  namespace slot {                                                                \
  LIST(SLOT_DEFINE_HEADER, SLOT_DEFINE_LEGACY, SLOT_DEFINE_LEGACY,                \
       SLOT_DEFINE_LEGACY, SLOT_DEFINE_LEGACY)                                    \
  }                                                                               \
  static const EntryPoint TABLE[] = {LIST(SLOT_ROW_ENTRY, SLOT_ROW_DECLARED,      \
                                          SLOT_ROW_LEGACY, SLOT_ROW_OPTIONAL,     \
                                          SLOT_ROW_OPTIONAL_LEGACY)};
