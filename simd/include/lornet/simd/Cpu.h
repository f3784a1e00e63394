#pragma once

// The AVX-512 code: built on x86-64 with GCC or clang unless LORNET_PORTABLE
// says otherwise, and run only where hasAvx512() finds the instructions, as
// most processors lack them. Each function that uses them is marked
// LORNET_AVX512_TARGET, so the rest of the program stays within the
// processor's baseline.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(LORNET_PORTABLE)
#define LORNET_AVX512 1
#include <immintrin.h>

#define LORNET_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512bw")))

namespace lornet::simd {

// Whether this processor has AVX-512 F and BW. Asked once.
inline bool hasAvx512()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }();
    return has;
}

} // namespace lornet::simd
#endif
