; The V-blank interrupt handler: counts frames and clears its own request, since the
; machine the demo targets leaves the request set when it takes the interrupt.

        .module interrupts
        .include "hardware.inc"
        .include "variables.inc"

        .area   _CODE

VBlankHandler::
        push    af
        ldh     a, (rIF)
        and     #~IE_VBLANK & 0xFF
        ldh     (rIF), a
        ldh     a, (hFrameLo)
        inc     a
        ldh     (hFrameLo), a
        jr      nz, 1$
        ldh     a, (hFrameHi)
        inc     a
        ldh     (hFrameHi), a
1$:     pop     af
        reti
