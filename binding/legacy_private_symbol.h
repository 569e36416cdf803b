#pragma once
// Private look-ups for the legacy replacements: functions a library exports
// that are not listed entry points (av_demuxer_iterate, av_filter_iterate,
// av_find_best_pix_fmt_of_2, ...). They are resolved at call time in the very
// module that holds one of the library's bound slots, so they always come from
// the library the loader bound, wherever it was loaded from.
//
// Threads: any; no state is kept.

// Looks `name` up in the module that contains `anchor` (the address of a
// function that module exports, normally a filled slot). nullptr when the
// anchor is empty, the module is not loaded or the name is missing. The result
// stays valid while the loader keeps the library loaded.
void* PrivateLibrarySymbol(const void* anchor, const char* name);

template <typename Function>
Function PrivateLibraryFunction(const void* anchor, const char* name) {
  return reinterpret_cast<Function>(PrivateLibrarySymbol(anchor, name));
}

// The old "next" walk over a current opaque iterator: the first item when
// `previous` is null, otherwise the item after `previous`; nullptr at the end
// or when `previous` is not in the list.
template <typename Item>
Item* NextInIteration(const Item* (*iterate)(void** opaque), const Item* previous) {
  if (!iterate) return nullptr;
  void* opaque = nullptr;
  const Item* item = iterate(&opaque);
  if (previous) {
    while (item && item != previous) item = iterate(&opaque);
    if (!item) return nullptr;
    item = iterate(&opaque);
  }
  return const_cast<Item*>(item);
}
