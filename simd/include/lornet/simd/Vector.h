#pragma once

// Whether this build holds hand-written vector code. Every such path stands
// under `#ifdef LORNET_SSE2`, next to the portable code that does the same
// and runs where it is left out: on processors without SSE2 and in builds
// with the CMake option LORNET_PORTABLE, so the portable code is built and
// tested on its own too.
//
// SSE2 is part of every x86-64 processor, so no processor check is needed.
#if defined(__SSE2__) && !defined(LORNET_PORTABLE)
#define LORNET_SSE2 1
#include <emmintrin.h>
#endif
