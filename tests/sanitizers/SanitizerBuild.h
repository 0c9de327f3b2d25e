#pragma once

namespace Halvorn::Testing
{
/** True in a ThreadSanitizer build, where every step runs many times slower. */
constexpr bool isThreadSanitizerBuild()
{
#if defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

/** How long a window test waits for what it expects: a ThreadSanitizer build draws, lays
    out and passes messages many times slower. */
constexpr int defaultWaitMs = isThreadSanitizerBuild() ? 30000 : 5000;
} // namespace Halvorn::Testing
