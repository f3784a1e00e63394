#pragma once

// The AVX2 and AVX-512 code: built on x86-64 with GCC or clang unless
// LORNET_PORTABLE says otherwise, and run only where hasAvx2() or
// hasAvx512() finds the instructions (AVX2 is in nearly every x86-64
// processor of the last ten years, AVX-512 in few). Each function that uses
// them is marked LORNET_AVX2_TARGET or LORNET_AVX512_TARGET, so the rest of
// the program stays within the processor's baseline.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(LORNET_PORTABLE)
#define LORNET_AVX512 1
#define LORNET_AVX2 1
#include <immintrin.h>

#define LORNET_AVX2_TARGET __attribute__((target("avx2")))

#define LORNET_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512bw")))

#include <cstdlib>
#include <cstring>

namespace lornet::simd {

// With LORNET_CPU=baseline in the environment the program takes the SSE2
// paths a processor without AVX2 takes, so they can be tested and measured
// on any x86-64 machine.
inline bool baselineOnly()
{
    const char *const cpu = std::getenv("LORNET_CPU");
    return cpu && std::strcmp(cpu, "baseline") == 0;
}

// Whether this processor has AVX2 and may use it. Asked once.
inline bool hasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && !baselineOnly();
    }();
    return has;
}

// Whether this processor has AVX-512 F and BW and may use them. Asked once.
inline bool hasAvx512()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && !baselineOnly();
    }();
    return has;
}

} // namespace lornet::simd
#endif
