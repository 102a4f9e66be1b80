; Reads the joypad through its register: select the cross pad or the buttons, read the
; four keys back (0 = pressed), and combine them into hPad with a set bit per held key.

        .module joypad
        .include "hardware.inc"
        .include "variables.inc"

        .area   _CODE

ReadJoypad::
        ldh     a, (hPad)
        ldh     (hPadPrev), a
        ld      a, #P1_DIRECTIONS
        ldh     (rP1), a
        ldh     a, (rP1)        ; read twice: real hardware needs a moment to settle
        ldh     a, (rP1)
        cpl
        and     a, #0x0F
        ld      b, a
        ld      a, #P1_BUTTONS
        ldh     (rP1), a
        ldh     a, (rP1)
        ldh     a, (rP1)
        ldh     a, (rP1)
        ldh     a, (rP1)
        cpl
        and     a, #0x0F
        swap    a
        or      a, b
        ldh     (hPad), a
        ld      a, #P1_NONE
        ldh     (rP1), a
        ret
