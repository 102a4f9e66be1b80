#!/usr/bin/env python3
"""Draws the handheld artwork of the program as SVG files.

Run it with python3 (no modules beyond the standard library) after changing a shape or a colour;
it writes skin.svg, the pressed overlays, led.svg, splash.svg and icon.svg into its own folder
(or into the folder given as its argument).

All parts are drawn in skin coordinates (233 x 386). The pressed overlays reuse the very
same layers cropped with a viewBox to their rectangle, so they line up with the skin exactly.
The cropped shapes are also cut to that rectangle here, because the SVG renderer used by the
program does not clip drawing to the viewBox.
"""
import sys, os

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
FONT = 'font-family="DejaVu Sans, Arial, Helvetica, sans-serif"'

# ---- palette ------------------------------------------------------------------------------
BODY_TOP, BODY_BOT = "#e4e1d8", "#cdc9bd"
PANEL_TOP, PANEL_BOT = "#434957", "#2d313b"
PAD, PAD_HI, PAD_DARK = "#2a2c31", "#3d4047", "#141518"
TEAL_HI, TEAL, TEAL_DARK = "#4fb3ae", "#23807d", "#155552"
INK = "#5b5a55"

# ---- geometry -----------------------------------------------------------------------------
PANEL_BOTTOM = 198                 # lower edge of the dark face panel
CX, CY = 49.5, 253.5               # centre of the cross pad
ARM, REACH = 9.5, 29               # half thickness and length of an arm
BTN_B = (197, 246)                 # round buttons, radius 15
BTN_A = (157, 260)
BTN_R = 15
SELECT = (100, 317)
START = (133, 317)


def defs_body():
    return f'''    <linearGradient id="body" gradientUnits="userSpaceOnUse" x1="0" y1="190" x2="0" y2="386">
      <stop offset="0" stop-color="{BODY_TOP}"/>
      <stop offset="1" stop-color="{BODY_BOT}"/>
    </linearGradient>
'''


def defs_panel():
    return f'''    <linearGradient id="panel" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="{PANEL_BOTTOM}">
      <stop offset="0" stop-color="{PANEL_TOP}"/>
      <stop offset="1" stop-color="{PANEL_BOT}"/>
    </linearGradient>
'''


def defs_pad():
    return f'''    <radialGradient id="dish" gradientUnits="userSpaceOnUse" cx="{CX}" cy="{CY}" r="34" fx="{CX + 6}" fy="{CY + 8}">
      <stop offset="0" stop-color="#d9d5ca"/>
      <stop offset="0.85" stop-color="#c6c2b6"/>
      <stop offset="1" stop-color="#b3aea2"/>
    </radialGradient>
    <linearGradient id="pad" gradientUnits="userSpaceOnUse" x1="{CX - 25}" y1="{CY - 25}" x2="{CX + 25}" y2="{CY + 25}">
      <stop offset="0" stop-color="{PAD_HI}"/>
      <stop offset="1" stop-color="{PAD}"/>
    </linearGradient>
'''


def defs_button():
    return f'''    <radialGradient id="btn" cx="0.38" cy="0.32" r="0.75">
      <stop offset="0" stop-color="{TEAL_HI}"/>
      <stop offset="0.7" stop-color="{TEAL}"/>
      <stop offset="1" stop-color="{TEAL_DARK}"/>
    </radialGradient>
'''


def defs_button_down():
    return f'''    <radialGradient id="btnDown" cx="0.62" cy="0.7" r="0.8">
      <stop offset="0" stop-color="#1f716e"/>
      <stop offset="0.75" stop-color="#175b58"/>
      <stop offset="1" stop-color="#0e3d3b"/>
    </radialGradient>
'''


def body_layer(box=(0, 0, 233, 386)):
    x, y, w, h = box
    return f'''  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="url(#body)"/>
'''


def body_edges():
    # a lit left edge and shaded right and bottom edges give the shell some thickness
    return f'''  <g id="edges">
    <rect x="3" y="{PANEL_BOTTOM}" width="2" height="188" fill="#ffffff" fill-opacity="0.45"/>
    <rect x="229" y="{PANEL_BOTTOM}" width="4" height="188" fill="#000000" fill-opacity="0.10"/>
    <rect x="231" y="{PANEL_BOTTOM}" width="2" height="188" fill="#000000" fill-opacity="0.10"/>
    <rect x="3" y="381" width="230" height="5" fill="#000000" fill-opacity="0.08"/>
    <rect x="3" y="384" width="230" height="2" fill="#000000" fill-opacity="0.10"/>
  </g>
'''


def panel_layer():
    b = PANEL_BOTTOM
    return f'''  <g id="panel">
    <rect x="0" y="0" width="233" height="{b}" fill="url(#panel)"/>
    <polygon points="0,0 150,0 40,{b} 0,{b}" fill="#ffffff" fill-opacity="0.035"/>
    <rect x="0" y="{b}" width="233" height="1" fill="#1c1f25"/>
    <rect x="0" y="{b + 1}" width="233" height="1" fill="#ffffff" fill-opacity="0.5"/>
  </g>
'''


def screen_layer():
    return '''  <g id="screen">
    <rect x="29" y="20" width="170" height="154" rx="3" fill="#1b1d22"/>
    <rect x="31" y="22" width="166" height="150" fill="#8d9096"/>
    <rect id="screenGlass" x="32" y="23" width="164" height="148" fill="#e0e0e0"/>
  </g>
'''


def led_off_layer():
    return '''  <g id="power">
    <ellipse id="powerSwitch" cx="20.5" cy="72" rx="5.5" ry="5" fill="#16181c"/>
    <ellipse cx="20.5" cy="72" rx="4" ry="3.6" fill="#4a1d1f"/>
    <ellipse cx="19.3" cy="70.8" rx="1.4" ry="1.1" fill="#ffffff" fill-opacity="0.18"/>
    <path d="M 18.3 79.6 A 3.2 3.2 0 1 0 22.7 79.6" fill="none" stroke="#aeb3bd" stroke-width="1" stroke-linecap="round"/>
    <line x1="20.5" y1="77.9" x2="20.5" y2="81.2" stroke="#aeb3bd" stroke-width="1" stroke-linecap="round"/>
  </g>
'''


def plate_layer():
    return f'''  <g id="plate">
    <line x1="12" y1="181" x2="70" y2="181" stroke="{TEAL}" stroke-width="1.5"/>
    <line x1="163" y1="181" x2="221" y2="181" stroke="{TEAL}" stroke-width="1.5"/>
    <rect id="namePlate" x="78" y="173" width="77" height="17" rx="4" fill="#505766" stroke="#222630" stroke-width="1"/>
    <text x="116.5" y="186" {FONT} font-size="12.5" font-weight="bold" font-style="italic"
          text-anchor="middle" fill="#dde1e8" letter-spacing="0.5">Tandra</text>
  </g>
'''


def clip_poly(pts, box):
    """Sutherland-Hodgman clip of a polygon to an axis-aligned box (x, y, w, h)."""
    if box is None:
        return pts
    bx, by, bw, bh = box
    edges = [(lambda p: p[0] >= bx, lambda a, b: (bx, a[1] + (b[1] - a[1]) * (bx - a[0]) / (b[0] - a[0]))),
             (lambda p: p[0] <= bx + bw, lambda a, b: (bx + bw, a[1] + (b[1] - a[1]) * (bx + bw - a[0]) / (b[0] - a[0]))),
             (lambda p: p[1] >= by, lambda a, b: (a[0] + (b[0] - a[0]) * (by - a[1]) / (b[1] - a[1]), by)),
             (lambda p: p[1] <= by + bh, lambda a, b: (a[0] + (b[0] - a[0]) * (by + bh - a[1]) / (b[1] - a[1]), by + bh))]
    for inside, cut in edges:
        out = []
        for i, cur in enumerate(pts):
            prev = pts[i - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cut(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cut(prev, cur))
        pts = out
        if not pts:
            break
    return pts


def cross_path(dx=0.0, dy=0.0, grow=0.0, box=None):
    a, r, x, y = ARM + grow, REACH + grow, CX + dx, CY + dy
    pts = [(x - a, y - r), (x + a, y - r), (x + a, y - a), (x + r, y - a), (x + r, y + a),
           (x + a, y + a), (x + a, y + r), (x - a, y + r), (x - a, y + a), (x - r, y + a),
           (x - r, y - a), (x - a, y - a)]
    pts = clip_poly(pts, box)
    return "M " + " L ".join(f"{px:g} {py:g}" for px, py in pts) + " Z"


def arrow(direction, dx=0.0, dy=0.0, fill=PAD_HI):
    # a small raised triangle on each arm, pointing outwards
    c = {"u": (CX, CY - 21), "d": (CX, CY + 21), "l": (CX - 21, CY), "r": (CX + 21, CY)}[direction]
    x, y = c[0] + dx, c[1] + dy
    pts = {"u": [(x, y - 3), (x + 4, y + 2.5), (x - 4, y + 2.5)],
           "d": [(x, y + 3), (x - 4, y - 2.5), (x + 4, y - 2.5)],
           "l": [(x - 3, y), (x + 2.5, y - 4), (x + 2.5, y + 4)],
           "r": [(x + 3, y), (x - 2.5, y + 4), (x - 2.5, y - 4)]}[direction]
    p = " ".join(f"{px:g},{py:g}" for px, py in pts)
    return f'    <polygon points="{p}" fill="{fill}"/>\n'


def pad_layer(box=None):
    """The cross pad in its dish. With a box, only the part inside it (the dish covers every box used)."""
    if box is None:
        s = f'''  <g id="pad">
    <circle cx="{CX}" cy="{CY}" r="33" fill="url(#dish)"/>
    <circle cx="{CX}" cy="{CY}" r="33" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="1"/>
'''
    else:
        bx, by, bw, bh = box
        s = f'''  <g id="pad">
    <rect x="{bx}" y="{by}" width="{bw}" height="{bh}" fill="url(#dish)"/>
'''
    s += f'''    <path d="{cross_path(1, 1.5, 1.0, box)}" fill="#000000" fill-opacity="0.12"/>
    <path d="{cross_path(1, 1.5, 0.0, box)}" fill="#000000" fill-opacity="0.22"/>
    <path d="{cross_path(0, 0, 0.5, box)}" fill="#101114"/>
    <path d="{cross_path(0, 0, -0.5, box)}" fill="url(#pad)"/>
'''
    if box is None:
        s += f'    <circle cx="{CX}" cy="{CY}" r="5" fill="#000000" fill-opacity="0.25"/>\n'
        for d in "udlr":
            s += arrow(d)
    return s + "  </g>\n"


def pressed_arm(direction):
    """The pressed arm: tipped into the shell, so darker towards its tip and its mark sunk by a pixel."""
    a, r = ARM, REACH
    x0, x1, y0, y1 = {
        "u": (CX - a, CX + a, CY - r, CY - a),
        "d": (CX - a, CX + a, CY + a, CY + r),
        "l": (CX - r, CX - a, CY - a, CY + a),
        "r": (CX + a, CX + r, CY - a, CY + a)}[direction]
    # the gradient runs from the tip (darkest) to the centre square
    gx1, gy1, gx2, gy2 = {
        "u": (CX, y0, CX, y1), "d": (CX, y1, CX, y0),
        "l": (x0, CY, x1, CY), "r": (x1, CY, x0, CY)}[direction]
    sh = {"u": (0, 1), "d": (0, -1), "l": (1, 0), "r": (-1, 0)}[direction]
    inset = 0.5
    return f'''    <linearGradient id="down" gradientUnits="userSpaceOnUse" x1="{gx1:g}" y1="{gy1:g}" x2="{gx2:g}" y2="{gy2:g}">
      <stop offset="0" stop-color="{PAD_DARK}"/>
      <stop offset="1" stop-color="#202226"/>
    </linearGradient>
''', f'''  <g id="pressed">
    <rect x="{x0 + inset:g}" y="{y0 + inset:g}" width="{x1 - x0 - 2 * inset:g}" height="{y1 - y0 - 2 * inset:g}" fill="url(#down)"/>
{arrow(direction, sh[0], sh[1], fill="#2b2d32")}  </g>
'''


def button_layer(c, label=None, label_at=None):
    x, y = c
    s = f'''  <g id="button{label or ""}">
    <circle cx="{x}" cy="{y}" r="{BTN_R + 1.5}" fill="#000000" fill-opacity="0.10"/>
    <circle cx="{x + 1}" cy="{y + 1.5}" r="{BTN_R}" fill="#000000" fill-opacity="0.30"/>
    <circle id="button{label or ""}Face" cx="{x}" cy="{y}" r="{BTN_R}" fill="url(#btn)" stroke="#104543" stroke-width="1"/>
'''
    if label:
        s += f'    <text x="{label_at[0]}" y="{label_at[1]}" {FONT} font-size="9" font-weight="bold" text-anchor="middle" fill="{INK}">{label}</text>\n'
    return s + "  </g>\n"


def button_pressed(c):
    x, y = c
    return f'''  <g id="pressed">
    <circle cx="{x}" cy="{y}" r="{BTN_R + 1}" fill="#000000" fill-opacity="0.15"/>
    <circle cx="{x + 0.5}" cy="{y + 0.5}" r="{BTN_R}" fill="url(#btnDown)" stroke="#0c3533" stroke-width="1"/>
  </g>
'''


def pill(c, label):
    x, y = c
    return f'''    <rect x="{x - 15}" y="{y - 5.5}" width="30" height="11" rx="5.5" fill="#000000" fill-opacity="0.10"/>
    <rect x="{x - 12 + 0.8}" y="{y - 3.5 + 1.2}" width="24" height="7" rx="3.5" fill="#000000" fill-opacity="0.30"/>
    <rect id="{label.lower()}Pill" x="{x - 12}" y="{y - 3.5}" width="24" height="7" rx="3.5" fill="url(#pill)" stroke="#4b4e55" stroke-width="0.8"/>
    <text x="{x}" y="{y + 15}" {FONT} font-size="6" font-weight="bold" text-anchor="middle" fill="{INK}" letter-spacing="0.4">{label}</text>
'''


def defs_pill():
    return '''    <linearGradient id="pill" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#9a9da4"/>
      <stop offset="1" stop-color="#6c6f76"/>
    </linearGradient>
'''


def pills_layer():
    return f'''  <g id="pills">
{pill(SELECT, "SELECT")}{pill(START, "START")}  </g>
'''


def speaker_layer():
    # holes on a hexagonal grid inside a circle
    cx, cy, rad, step = 196, 334, 21, 6.2
    holes = []
    row = 0
    yy = cy - rad
    while yy <= cy + rad + 0.01:
        off = (step / 2) if row % 2 else 0.0
        xx = cx - rad - step + off
        while xx <= cx + rad + 0.01:
            if (xx - cx) ** 2 + (yy - cy) ** 2 <= (rad - 1.5) ** 2:
                holes.append((xx, yy))
            xx += step
        yy += step * 0.866
        row += 1
    s = '  <g id="speaker">\n'
    for hx, hy in holes:
        s += f'    <circle cx="{hx:.1f}" cy="{hy:.1f}" r="2.1" fill="#fbfaf6" fill-opacity="0.8"/>\n'
    for hx, hy in holes:
        s += f'    <circle cx="{hx - 0.3:.1f}" cy="{hy - 0.4:.1f}" r="1.9" fill="#3a3935"/>\n'
    return s + "  </g>\n"


def svg(w, h, body, view=None, desc=""):
    vb = view or f"0 0 {w} {h}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{w}" height="{h}" viewBox="{vb}">\n'
            + (f"  <title>{desc}</title>\n" if desc else "") + body + "</svg>\n")


def write(name, text):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(text)


def skin_parts():
    return (panel_layer() + screen_layer() + led_off_layer() + plate_layer() + body_edges()
            + pad_layer() + button_layer(BTN_B, "B", (BTN_B[0] + 3, BTN_B[1] + 29))
            + button_layer(BTN_A, "A", (BTN_A[0] + 3, BTN_A[1] + 29)) + pills_layer() + speaker_layer())


def all_defs():
    return "  <defs>\n" + defs_body() + defs_panel() + defs_pad() + defs_button() + defs_pill() + "  </defs>\n"


def led_on(box):
    """The lit power light on the panel, for the LED overlay."""
    x, y, w, h = box
    return f'''    <radialGradient id="lit" cx="0.45" cy="0.42" r="0.6">
      <stop offset="0" stop-color="#ffd2c8"/>
      <stop offset="0.35" stop-color="#ff4a36"/>
      <stop offset="1" stop-color="#b0100c"/>
    </radialGradient>
  </defs>
  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="url(#panel)"/>
  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#ffffff" fill-opacity="0.035"/>
  <ellipse cx="20.5" cy="72" rx="5.5" ry="5" fill="#16181c"/>
  <ellipse cx="20.5" cy="72" rx="4.3" ry="3.9" fill="url(#lit)"/>
  <ellipse cx="19.3" cy="70.6" rx="1.3" ry="1" fill="#ffffff" fill-opacity="0.7"/>
'''


def splash_screen():
    """What the little screen shows in the splash picture: the name over a row of ground blocks."""
    s = f'''  <g id="screen">
    <rect x="29" y="20" width="170" height="154" rx="3" fill="#1b1d22"/>
    <rect id="screenGlass" x="32" y="23" width="164" height="148" fill="#e0e0e0"/>
    <path d="M 32 150 Q 70 118 108 150 Q 140 126 196 150 V 171 H 32 Z" fill="#a8a8a8"/>
    <text x="114" y="92" {FONT} font-size="30" font-weight="bold" text-anchor="middle" fill="#404040">Tandra</text>
    <rect x="60" y="104" width="108" height="4" fill="#6c6c6c"/>
'''
    for i in range(10):
        x = 32 + i * 16.4
        s += f'    <rect x="{x:.1f}" y="155" width="15.4" height="15" fill="#404040"/>\n'
        s += f'    <rect x="{x + 2:.1f}" y="157" width="5" height="4" fill="#8c8c8c"/>\n'
    return s + "  </g>\n"


def splash():
    """The whole handheld, tilted a little, for the splash box; its top edge shows, unlike the skin's."""
    b = PANEL_BOTTOM
    lit_defs, lit = led_on((15, 67, 11, 10)).split("  </defs>\n")
    # the overlay's background squares are not wanted on the whole device
    lit = "\n".join(l for l in lit.splitlines() if "<rect" not in l) + "\n"
    defs = ("  <defs>\n" + defs_body() + defs_panel() + defs_pad() + defs_button() + defs_pill()
            + lit_defs + "  </defs>\n")
    parts = (splash_screen() + "  <g id=\"power\">\n" + lit + "  </g>\n"
             + plate_layer() + pad_layer() + button_layer(BTN_B, "B", (BTN_B[0] + 3, BTN_B[1] + 29))
             + button_layer(BTN_A, "A", (BTN_A[0] + 3, BTN_A[1] + 29)) + pills_layer() + speaker_layer())
    device = f'''  <g transform="translate(87.5 100) rotate(-6) scale(0.46) translate(-116.5 -185)">
    <rect x="6" y="-8" width="233" height="402" rx="16" fill="#000000" fill-opacity="0.18"/>
    <rect x="0" y="-16" width="233" height="402" rx="16" fill="url(#body)" stroke="#8f8b80" stroke-width="2"/>
    <path d="M 0 {b} V 0 A 16 16 0 0 1 16 -16 H 217 A 16 16 0 0 1 233 0 V {b} Z" fill="url(#panel)"/>
    <rect x="0" y="{b}" width="233" height="2" fill="#1c1f25"/>
'''
    body = defs + device + "".join("  " + line + "\n" for line in parts.splitlines()) + "  </g>\n"
    return svg(175, 200, body, desc="Tandra handheld")


def icon():
    return f'''<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="64" height="64" viewBox="0 0 64 64">
  <title>Tandra</title>
  <defs>
    <linearGradient id="body" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{BODY_TOP}"/>
      <stop offset="1" stop-color="{BODY_BOT}"/>
    </linearGradient>
    <linearGradient id="panel" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{PANEL_TOP}"/>
      <stop offset="1" stop-color="{PANEL_BOT}"/>
    </linearGradient>
  </defs>
  <rect x="13.5" y="2.5" width="37" height="59" rx="5" fill="url(#body)" stroke="#6f6c64" stroke-width="1"/>
  <path d="M 14 33 V 8 A 5 5 0 0 1 19 3 H 45 A 5 5 0 0 1 50 8 V 33 Z" fill="url(#panel)"/>
  <rect x="19" y="7" width="26" height="22" fill="#e0e0e0"/>
  <rect x="19" y="23" width="26" height="6" fill="#a8a8a8"/>
  <rect x="23" y="12" width="6" height="6" fill="#404040"/>
  <rect x="33" y="16" width="8" height="4" fill="#6c6c6c"/>
  <circle cx="16.5" cy="14" r="1.2" fill="#ff3b2a"/>
  <path d="M 21 39 h 4 v 4 h 4 v 4 h -4 v 4 h -4 v -4 h -4 v -4 h 4 Z" fill="{PAD}"/>
  <circle cx="44" cy="41" r="3.2" fill="{TEAL}"/>
  <circle cx="37.5" cy="45" r="3.2" fill="{TEAL}"/>
  <rect x="26" y="54" width="5" height="2" rx="1" fill="#7d8087"/>
  <rect x="33" y="54" width="5" height="2" rx="1" fill="#7d8087"/>
</svg>
'''


def main():
    write("skin.svg", svg(233, 386, all_defs() + body_layer() + skin_parts(),
                          desc="Tandra handheld, front view"))
    crops = {"ju.svg": ("u", 37, 224, 25, 22), "jd.svg": ("d", 37, 261, 25, 22),
             "jr.svg": ("r", 58, 243, 21, 21), "jl.svg": ("l", 19, 243, 21, 21)}
    for name, (d, x, y, w, h) in crops.items():
        box = (x, y, w, h)
        down_defs, down = pressed_arm(d)
        body = "  <defs>\n" + defs_pad() + down_defs + "  </defs>\n" + pad_layer(box) + down
        write(name, svg(w, h, body, view=f"{x} {y} {w} {h}", desc="cross pad, arm pressed"))
    for name, c, (x, y) in (("btn_a.svg", BTN_A, (138, 243)), ("btn_b.svg", BTN_B, (178, 229))):
        box = (x, y, 38, 34)
        body = ("  <defs>\n" + defs_body() + defs_button() + defs_button_down() + "  </defs>\n" + body_layer(box)
                + button_layer(c) + button_pressed(c))
        write(name, svg(38, 34, body, view=f"{x} {y} 38 34", desc="round button, pressed"))
    box = (15, 67, 11, 10)
    write("led.svg", svg(11, 10, "  <defs>\n" + defs_panel() + led_on(box),
                         view="15 67 11 10", desc="power light, on"))
    write("splash.svg", splash())
    write("icon.svg", icon())


if __name__ == "__main__":
    main()
