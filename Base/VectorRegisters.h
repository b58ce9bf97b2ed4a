// VectorRegisters: the state in which a thread's code finds the processor's wide vector registers.
//
// Code built for 256-bit vectors (AVX) that returns without clearing their upper halves leaves
// them marked in use. Every later instruction in the older 128-bit encoding (SSE), which our
// code, the host's SQL engine and most libraries are compiled to, then waits on those halves or
// on a change of the processor's state, and runs several times slower. ClearUpperVectorHalves
// marks the halves unused again (VZEROUPPER) on x86 processors that have AVX, and does nothing
// on others. Call it after foreign code that can leave them in use: the user-interface toolkit's
// painting does. Cheap (a few cycles); any thread.
#pragma once

#if defined(__i386__) || defined(__x86_64__)

namespace VectorRegistersDetail {
__attribute__((target("avx"))) inline void ZeroUpperHalves() noexcept {
    __builtin_ia32_vzeroupper();
}
} // namespace VectorRegistersDetail

inline void ClearUpperVectorHalves() noexcept {
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        VectorRegistersDetail::ZeroUpperHalves();
}

#else

inline void ClearUpperVectorHalves() noexcept {}

#endif
