#pragma once
// Annotations for clang's thread-safety analysis (-Wthread-safety). Other
// compilers see nothing. A lock type is a capability; a field names the lock
// that guards it (SUITE_GUARDED_BY); a function that expects a lock held says
// so (SUITE_REQUIRES) and, by the naming rule, ends in _Locked.

#if defined(__clang__)
#define SUITE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define SUITE_THREAD_ANNOTATION(x)
#endif

#define SUITE_CAPABILITY(name) SUITE_THREAD_ANNOTATION(capability(name))
#define SUITE_SCOPED_CAPABILITY SUITE_THREAD_ANNOTATION(scoped_lockable)
#define SUITE_GUARDED_BY(lock) SUITE_THREAD_ANNOTATION(guarded_by(lock))
#define SUITE_PT_GUARDED_BY(lock) SUITE_THREAD_ANNOTATION(pt_guarded_by(lock))
#define SUITE_REQUIRES(...) SUITE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define SUITE_ACQUIRE(...) SUITE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define SUITE_TRY_ACQUIRE(...) SUITE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define SUITE_RELEASE(...) SUITE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define SUITE_EXCLUDES(...) SUITE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define SUITE_RETURN_CAPABILITY(lock) SUITE_THREAD_ANNOTATION(lock_returned(lock))
#define SUITE_NO_THREAD_SAFETY_ANALYSIS SUITE_THREAD_ANNOTATION(no_thread_safety_analysis)
