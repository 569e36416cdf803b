/* Stand-in scaling library: exports only the first entry point of the list. */
void* sws_alloc_context(void) { return 0; }
