; Start-up and the frame loop. Each frame the game state is updated, the CPU halts until the
; V-blank interrupt, and the prepared sprites, text and scroll values are shown in the blank.

        .module main
        .include "hardware.inc"
        .include "variables.inc"

        .globl  TurnLcdOff, ClearMemory, CopyDmaRoutine, LoadTiles, DrawBackground
        .globl  InitState, ReadJoypad, UpdatePlayer, UpdateScroll, UpdateActors
        .globl  UpdateStatusText, ShowFrame

        .area   _CODE

Start::
        di
        ld      sp, #STACK_TOP
        call    TurnLcdOff
        xor     a
        ldh     (rIE), a
        ldh     (rIF), a
        ldh     (rSTAT), a
        ldh     (rSCX), a
        ldh     (rSCY), a
        ldh     (rNR52), a      ; the demo makes no sound
        ld      a, #PALETTE_GREYS
        ldh     (rBGP), a
        ldh     (rOBP0), a
        ldh     (rOBP1), a

        call    ClearMemory
        call    CopyDmaRoutine
        call    LoadTiles
        call    DrawBackground
        call    InitState
        call    UpdateActors
        call    UpdateStatusText
        call    ShowFrame       ; also switches the LCD on

        ld      a, #IE_VBLANK
        ldh     (rIE), a
        xor     a               ; no stale request, so EI does not dispatch at once
        ldh     (rIF), a
        ei

MainLoop::
        call    ReadJoypad
        call    UpdatePlayer
        call    UpdateScroll
        call    UpdateActors
        call    UpdateStatusText
        halt                    ; wait for the V-blank interrupt
        nop
        call    ShowFrame
        jr      MainLoop

; Switches the LCD off for the unhurried set-up; real hardware allows that only in the
; vertical blank, so wait for it when the LCD is on.
TurnLcdOff::
        ldh     a, (rLCDC)
        bit     7, a
        ret     z
1$:     ldh     a, (rLY)
        cp      #LY_VBLANK
        jr      c, 1$
        xor     a
        ldh     (rLCDC), a
        ret
