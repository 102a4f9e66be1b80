; Small memory helpers used at start-up.

        .module memory
        .include "hardware.inc"
        .include "variables.inc"

        .area   _CODE

; Copies bc bytes (bc > 0) from hl to de.
CopyBytes::
        ld      a, (hl+)
        ld      (de), a
        inc     de
        dec     bc
        ld      a, b
        or      c
        jr      nz, CopyBytes
        ret

; Writes a to bc bytes (bc > 0) from hl on.
FillBytes::
        ld      e, a
1$:     ld      a, e
        ld      (hl+), a
        dec     bc
        ld      a, b
        or      c
        jr      nz, 1$
        ret

; Clears video memory, the sprite and text buffers and the high RAM variables.
ClearMemory::
        ld      hl, #0x8000
        ld      bc, #0x2000
        xor     a
        call    FillBytes
        ld      hl, #ShadowOam
        ld      bc, #0x0200
        xor     a
        call    FillBytes
        ld      hl, #0xFF80
        ld      bc, #0x007F     ; up to 0xFFFE, not the interrupt enable register
        xor     a
        jp      FillBytes

; Puts the DMA routine into high RAM.
CopyDmaRoutine::
        ld      hl, #DmaRoutine
        ld      de, #HramDma
        ld      bc, #DmaRoutineEnd - DmaRoutine
        jp      CopyBytes

; Starts the sprite DMA from page a and waits the 160 microseconds it takes on real
; hardware, where the CPU can then only reach high RAM. Runs as a copy at HramDma.
DmaRoutine:
        ldh     (rDMA), a
        ld      a, #40
1$:     dec     a
        jr      nz, 1$
        ret
DmaRoutineEnd:
