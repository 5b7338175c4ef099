#pragma once
// Whether the tests run under AddressSanitizer, whose shadow memory cannot live under an
// address-space limit.

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

}  // namespace testsupport
