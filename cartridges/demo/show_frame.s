; The work done in the vertical blank, kept short so that it is finished before the
; picture is drawn: sprites by DMA, the status lines, then scroll and LCD control. On the
; machine this demo targets it ends within line 150, some 250 instructions before the frame
; ends and the picture is composed; on real hardware it fits the blank as well.

        .module show_frame
        .include "hardware.inc"
        .include "variables.inc"

        .area   _CODE

ShowFrame::
        ld      a, #>ShadowOam
        call    HramDma

        ld      hl, #TextBuffer
        ld      de, #STATUS_MAP
        ld      c, #STATUS_ROWS
1$:     .rept   STATUS_COLUMNS  ; unrolled: the blank is short
        ld      a, (hl+)
        ld      (de), a
        inc     e               ; a status row never crosses a 256-byte page
        .endm
        ld      a, e
        add     a, #32 - STATUS_COLUMNS
        ld      e, a
        ld      a, d
        adc     a, #0
        ld      d, a
        dec     c
        jr      nz, 1$

        ldh     a, (hScx)
        ldh     (rSCX), a
        ldh     a, (hScy)
        ldh     (rSCY), a
        ldh     a, (hLcdc)      ; last, as at start-up this switches the LCD on
        ldh     (rLCDC), a
        ret
