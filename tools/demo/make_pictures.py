#!/usr/bin/env python3
"""Renders the demo's pictures into demo/pictures/ (Python 3 standard library only).

Every picture is drawn from shapes: gradients, polygons and soft-edged ellipses. The PNGs are
committed, so the game builds without Python; run this again after changing a drawing:
    python3 tools/demo/make_pictures.py
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo", "pictures")
W, H = 1280, 720


class Canvas:
    def __init__(self, w, h, rgba=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(rgba) * (w * h))

    def blend(self, x, y, r, g, b, a):
        """Source-over of one pixel; a is 0..255."""
        if a <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        i = (y * self.w + x) * 4
        p = self.px
        if a >= 255:
            p[i], p[i + 1], p[i + 2], p[i + 3] = r, g, b, 255
            return
        da = p[i + 3]
        oa = a + da * (255 - a) // 255
        if oa == 0:
            return
        k = da * (255 - a) // 255
        p[i] = (r * a + p[i] * k) // oa
        p[i + 1] = (g * a + p[i + 1] * k) // oa
        p[i + 2] = (b * a + p[i + 2] * k) // oa
        p[i + 3] = oa

    def vgradient(self, y0, y1, stops):
        """Opaque vertical gradient between colour stops [(t, (r, g, b)), ...] over rows y0..y1."""
        for y in range(max(0, y0), min(self.h, y1)):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = lerp_stops(stops, t)
            row = bytes((c[0], c[1], c[2], 255)) * self.w
            self.px[y * self.w * 4:(y + 1) * self.w * 4] = row

    def rect(self, x0, y0, x1, y1, col, a=255):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, col[0], col[1], col[2], a)

    def ellipse(self, cx, cy, rx, ry, col, a=255, soft=1.5):
        """Filled ellipse with an anti-aliased edge `soft` pixels wide."""
        x0, x1 = int(cx - rx - soft - 1), int(cx + rx + soft + 2)
        y0, y1 = int(cy - ry - soft - 1), int(cy + ry + soft + 2)
        for y in range(max(0, y0), min(self.h, y1)):
            dy = (y + 0.5 - cy) / ry
            for x in range(max(0, x0), min(self.w, x1)):
                dx = (x + 0.5 - cx) / rx
                d = math.sqrt(dx * dx + dy * dy)
                # distance from the edge in pixels, roughly
                e = (1.0 - d) * min(rx, ry)
                if e <= -soft:
                    continue
                cov = 1.0 if e >= soft else (e + soft) / (2 * soft)
                self.blend(x, y, col[0], col[1], col[2], int(a * cov))

    def glow(self, cx, cy, r, col, a=255):
        """Radial glow: opacity falls off with the square of the distance."""
        for y in range(max(0, int(cy - r)), min(self.h, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(self.w, int(cx + r) + 1)):
                d = math.hypot(x - cx, y - cy) / r
                if d < 1:
                    self.blend(x, y, col[0], col[1], col[2], int(a * (1 - d) ** 2))

    def polygon(self, pts, col, a=255):
        """Scan-line fill with a fractional edge coverage along each row."""
        ys = [p[1] for p in pts]
        n = len(pts)
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                l, r = xs[k], xs[k + 1]
                for x in range(max(0, int(l)), min(self.w, int(r) + 1)):
                    cov = min(x + 1, r) - max(x, l)
                    if cov > 0:
                        self.blend(x, y, col[0], col[1], col[2], int(a * min(1.0, cov)))

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                i = (y * other.w + x) * 4
                q = other.px
                self.blend(ox + x, oy + y, q[i], q[i + 1], q[i + 2], q[i + 3])

    def soften_alpha(self, passes=1):
        """Box-blurs the alpha channel so cut-out edges fade over a pixel or two."""
        w, h = self.w, self.h
        for _ in range(passes):
            a = [self.px[i * 4 + 3] for i in range(w * h)]
            out = a[:]
            for y in range(1, h - 1):
                base = y * w
                for x in range(1, w - 1):
                    i = base + x
                    c = a[i]
                    if c == 0 and a[i - 1] == 0 and a[i + 1] == 0 and a[i - w] == 0 and a[i + w] == 0:
                        continue
                    if c == 255 and a[i - 1] == 255 and a[i + 1] == 255 and a[i - w] == 255 and a[i + w] == 255:
                        continue
                    out[i] = (a[i - w - 1] + a[i - w] + a[i - w + 1] + a[i - 1] + c + a[i + 1] +
                              a[i + w - 1] + a[i + w] + a[i + w + 1]) // 9
            for i in range(w * h):
                self.px[i * 4 + 3] = out[i]
        # Fully transparent pixels carry no colour: smaller entries in the game.
        for i in range(w * h):
            if self.px[i * 4 + 3] == 0:
                self.px[i * 4:i * 4 + 3] = b"\0\0\0"

    def save(self, name):
        raw = bytearray()
        stride = self.w * 4
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * stride:(y + 1) * stride]

        def chunk(kind, data):
            c = kind + data
            return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png)
        print(name, self.w, "x", self.h, len(png), "bytes")


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def lerp_stops(stops, t):
    for k in range(len(stops) - 1):
        t0, c0 = stops[k]
        t1, c1 = stops[k + 1]
        if t <= t1:
            return lerp(c0, c1, (t - t0) / max(1e-9, t1 - t0))
    return stops[-1][1]


def stars(c, count, ymax, seed):
    s = seed
    for _ in range(count):
        s = (s * 214013 + 2531011) & 0xFFFFFFFF
        x = (s >> 16) % c.w
        s = (s * 214013 + 2531011) & 0xFFFFFFFF
        y = (s >> 16) % ymax
        b = 150 + (s >> 8) % 100
        c.blend(x, y, 255, 255, 230, b)


def sea(c, y0, top, bottom, shimmer=None):
    c.vgradient(y0, c.h, [(0, top), (1, bottom)])
    # horizontal wave lines
    for k in range(28):
        y = y0 + 6 + int((k / 28) ** 1.6 * (c.h - y0 - 8))
        length = 40 + (k * 37) % 120
        x = (k * 211) % c.w
        c.rect(x, y, x + length, y + 2, (255, 255, 255), 22)
    if shimmer:
        sx, col = shimmer
        for k in range(18):
            y = y0 + 4 + k * (c.h - y0) // 18
            half = 8 + k * 3
            c.rect(sx - half, y, sx + half, y + 3, col, 90 - k * 4)


def lighthouse(c, x, base, height, col, lamp=None):
    """Tapered tower with a gallery and a lantern room; lamp = colour of the light, or None."""
    top_w, bot_w = height * 0.09, height * 0.16
    top = base - height
    c.polygon([(x - bot_w, base), (x + bot_w, base), (x + top_w, top), (x - top_w, top)], col)
    c.rect(int(x - top_w * 1.5), int(top - 10), int(x + top_w * 1.5), int(top), col)
    if lamp:
        c.glow(x, top - 30, height * 0.45, lamp, 120)
        c.rect(int(x - top_w * 0.9), int(top - 50), int(x + top_w * 0.9), int(top - 10), lamp)
    else:
        c.rect(int(x - top_w * 0.9), int(top - 50), int(x + top_w * 0.9), int(top - 10), col)
    c.polygon([(x - top_w * 1.2, top - 50), (x + top_w * 1.2, top - 50), (x, top - 80)], col)


def beam(c, x, y, direction, length, col):
    spread = 70
    tip = x + direction * length
    c.polygon([(x, y - 6), (tip, y - spread), (tip, y + spread), (x, y + 6)], col, 40)
    c.polygon([(x, y - 3), (tip, y - spread / 2), (tip, y + spread / 2), (x, y + 3)], col, 35)


# ---- backgrounds --------------------------------------------------------------------------

def bg_title():
    c = Canvas(W, H)
    c.vgradient(0, 470, [(0, (8, 12, 40)), (0.6, (30, 40, 95)), (1, (80, 70, 130))])
    stars(c, 260, 420, 7)
    c.ellipse(1010, 300, 42, 42, (250, 245, 215))
    sea(c, 470, (20, 30, 70), (4, 8, 24), (1010, (250, 240, 200)))
    c.polygon([(0, 520), (180, 470), (420, 455), (560, 500), (560, 720), (0, 720)], (10, 12, 22))
    lighthouse(c, 300, 470, 330, (12, 14, 26), (255, 235, 160))
    beam(c, 300, 110, 1, 1100, (255, 240, 190))
    c.save("bg_title")


def bg_dusk():
    c = Canvas(W, H)
    c.vgradient(0, 430, [(0, (60, 70, 140)), (0.5, (200, 120, 140)), (1, (255, 190, 120))])
    c.ellipse(860, 420, 70, 70, (255, 220, 150), 230)
    sea(c, 430, (200, 130, 110), (40, 40, 90), (860, (255, 220, 160)))
    c.polygon([(0, 560), (300, 520), (520, 540), (700, 600), (700, 720), (0, 720)], (40, 30, 50))
    lighthouse(c, 250, 540, 360, (60, 45, 70))
    c.save("bg_dusk")


def bg_harbor():
    c = Canvas(W, H)
    c.vgradient(0, 400, [(0, (4, 6, 22)), (1, (30, 36, 80))])
    stars(c, 180, 360, 11)
    sea(c, 400, (16, 24, 60), (2, 4, 14))
    # houses along the quay
    x = 0
    k = 0
    while x < W:
        w = 80 + (k * 53) % 70
        h = 70 + (k * 37) % 90
        c.rect(x, 400 - h, x + w, 400, (18 + k % 3 * 4, 20, 36))
        c.polygon([(x - 6, 400 - h), (x + w + 6, 400 - h), (x + w // 2, 400 - h - 30)], (24, 22, 40))
        if k % 2 == 0:
            c.rect(x + 20, 400 - h + 24, x + 40, 400 - h + 44, (255, 200, 110))
            c.glow(x + 30, 400 - h + 34, 40, (255, 200, 110), 60)
        x += w + 8
        k += 1
    # the quay and a pier
    c.rect(0, 400, W, 430, (34, 30, 40))
    c.rect(700, 430, 760, 720, (40, 34, 44))
    # boats
    for bx, by in ((260, 520), (980, 470), (1150, 600)):
        c.polygon([(bx - 90, by), (bx + 90, by), (bx + 60, by + 34), (bx - 60, by + 34)], (12, 12, 20))
        c.rect(bx - 3, by - 120, bx + 3, by, (20, 20, 28))
        c.polygon([(bx + 4, by - 110), (bx + 70, by - 10), (bx + 4, by - 10)], (40, 40, 60))
    # lamps on the quay and their reflections
    for lx in (120, 520, 900, 1220):
        c.rect(lx - 3, 330, lx + 3, 400, (30, 28, 34))
        c.glow(lx, 326, 60, (255, 210, 130), 170)
        c.ellipse(lx, 326, 8, 8, (255, 235, 180))
        for k in range(8):
            c.rect(lx - 10 + k, 440 + k * 26, lx + 10 - k, 446 + k * 26, (255, 210, 130), 80 - k * 9)
    # the lighthouse far off on the point
    lighthouse(c, 1180, 300, 120, (14, 14, 30), (255, 235, 160))
    c.save("bg_harbor")


def bg_lighthouse():
    c = Canvas(W, H)
    c.vgradient(0, H, [(0, (10, 14, 44)), (0.7, (40, 50, 100)), (1, (60, 60, 90))])
    stars(c, 200, 500, 23)
    c.polygon([(0, 620), (400, 580), (900, 590), (1280, 640), (1280, 720), (0, 720)], (16, 18, 26))
    # a tall white tower with red bands
    x, base, top = 640, 610, 120
    c.polygon([(x - 120, base), (x + 120, base), (x + 70, top), (x - 70, top)], (200, 200, 210))
    for k in range(3):
        y0 = top + 80 + k * 150
        f0 = (y0 - top) / (base - top)
        f1 = (y0 + 50 - top) / (base - top)
        w0, w1 = 70 + 50 * f0, 70 + 50 * f1
        c.polygon([(x - w0, y0), (x + w0, y0), (x + w1, y0 + 50), (x - w1, y0 + 50)], (170, 50, 50))
    # shade on the right side
    c.polygon([(x + 40, base), (x + 120, base), (x + 70, top), (x + 25, top)], (20, 20, 60), 70)
    c.rect(x - 26, base - 90, x + 26, base, (60, 40, 30))
    c.rect(x - 100, top - 16, x + 100, top, (40, 40, 50))
    c.glow(x, top - 60, 260, (255, 230, 150), 110)
    c.rect(x - 60, top - 100, x + 60, top - 16, (255, 236, 170))
    c.polygon([(x - 76, top - 100), (x + 76, top - 100), (x, top - 160)], (40, 40, 50))
    beam(c, x, top - 58, -1, 640, (255, 240, 190))
    c.save("bg_lighthouse")


def room(lit):
    """The keeper's room; lit = the lamp on (also the click map's highlight picture)."""
    c = Canvas(W, H)
    wall = (70, 60, 70) if not lit else (120, 100, 90)
    c.vgradient(0, 520, [(0, lerp(wall, (0, 0, 0), 0.3)), (1, wall)])
    c.vgradient(520, H, [(0, (60, 40, 34)), (1, (30, 20, 18))])
    # the window with the night sea
    c.rect(120, 90, 460, 390, (40, 30, 30))
    c.rect(136, 106, 444, 374, (14, 20, 56))
    c.ellipse(360, 170, 26, 26, (250, 245, 215))
    c.rect(136, 300, 444, 374, (10, 16, 40))
    c.rect(286, 106, 294, 374, (40, 30, 30))
    c.rect(136, 236, 444, 244, (40, 30, 30))
    # a table with a letter and a lamp
    c.rect(640, 440, 1100, 470, (90, 60, 40))
    c.rect(660, 470, 680, 620, (70, 46, 30))
    c.rect(1060, 470, 1080, 620, (70, 46, 30))
    c.polygon([(760, 432), (880, 424), (890, 440), (770, 446)], (230, 225, 200))
    c.rect(980, 380, 1000, 440, (50, 50, 56))
    c.polygon([(950, 330), (1030, 330), (1010, 384), (970, 384)], (230, 200, 120) if lit else (120, 110, 90))
    if lit:
        c.glow(990, 360, 300, (255, 210, 130), 90)
    # a shelf with a key hook
    c.rect(540, 160, 600, 168, (90, 60, 40))
    c.ellipse(570, 200, 10, 14, (200, 170, 80))
    c.rect(566, 210, 574, 250, (200, 170, 80))
    return c


def bg_room():
    room(False).save("room_base")
    room(True).save("room_lit")


def room_parts():
    """Parts of the "#" background set: moonlight through the window, the lamp's glow."""
    moon = Canvas(420, 320)
    moon.polygon([(0, 0), (340, 0), (420, 320), (60, 320)], (200, 210, 255), 40)
    moon.save("room_moon")
    glow = Canvas(400, 400)
    glow.glow(200, 200, 200, (255, 210, 130), 120)
    glow.save("room_glow")


def rule():
    """Rule picture of the rule fade: a diagonal sweep with a ripple."""
    c = Canvas(W, H)
    for y in range(H):
        row = bytearray()
        for x in range(W):
            v = (x / W * 0.7 + y / H * 0.3) * 230 + 12 * math.sin(x / 40.0 + y / 25.0)
            v = max(0, min(255, int(v)))
            row += bytes((v, v, v, 255))
        c.px[y * W * 4:(y + 1) * W * 4] = row
    c.save("rule_sweep")


# ---- characters ---------------------------------------------------------------------------

SPR_W, SPR_H = 420, 640


def figure(hair, dress, skin, old=False):
    """Stylised standing figure; returns the body canvas (face drawn separately)."""
    c = Canvas(SPR_W, SPR_H)
    cx = SPR_W // 2
    # back hair
    if not old:
        c.ellipse(cx, 170, 104, 120, hair)
        c.polygon([(cx - 100, 170), (cx + 100, 170), (cx + 110, 330), (cx - 110, 330)], hair)
    # neck and dress
    c.rect(cx - 22, 230, cx + 22, 290, skin)
    c.polygon([(cx - 70, 280), (cx + 70, 280), (cx + 150, SPR_H), (cx - 150, SPR_H)], dress)
    c.polygon([(cx - 70, 282), (cx - 110, 300), (cx - 150, 520), (cx - 110, 520)], dress)
    c.polygon([(cx + 70, 282), (cx + 110, 300), (cx + 150, 520), (cx + 110, 520)], dress)
    c.ellipse(cx - 128, 530, 20, 22, skin)
    c.ellipse(cx + 128, 530, 20, 22, skin)
    # collar
    c.polygon([(cx - 40, 280), (cx + 40, 280), (cx, 320)], (240, 240, 240))
    # head
    c.ellipse(cx, 170, 84, 96, skin)
    if old:
        c.ellipse(cx, 96, 70, 30, (220, 220, 225))  # cap of white hair
        c.polygon([(cx - 60, 220), (cx + 60, 220), (cx + 40, 290), (cx - 40, 290)], (230, 230, 235))
        c.rect(cx - 95, 70, cx + 95, 92, (40, 50, 90))  # a keeper's cap
        c.ellipse(cx, 70, 80, 34, (40, 50, 90))
    else:
        c.ellipse(cx, 110, 92, 50, hair)  # fringe
        c.polygon([(cx - 92, 110), (cx - 60, 110), (cx - 80, 200)], hair)
        c.polygon([(cx + 92, 110), (cx + 60, 110), (cx + 80, 200)], hair)
    c.soften_alpha(1)
    return c


FACE_W, FACE_H = 140, 80
FACE_X, FACE_Y = SPR_W // 2 - FACE_W // 2, 140


def face_part(kind, eye=(40, 30, 40)):
    """Eyes and mouth on a transparent picture, laid over the body at (FACE_X, FACE_Y)."""
    c = Canvas(FACE_W, FACE_H)
    lx, rx, ey = 38, 102, 24
    if kind == "smile":
        for x in (lx, rx):
            c.polygon([(x - 14, ey + 4), (x, ey - 6), (x + 14, ey + 4), (x, ey - 1)], eye)
        c.polygon([(50, 52), (90, 52), (70, 66)], (190, 70, 80))
    elif kind == "sad":
        for x in (lx, rx):
            c.ellipse(x, ey + 2, 8, 9, eye)
        c.polygon([(lx - 14, ey - 14), (lx + 10, ey - 8), (lx + 10, ey - 5), (lx - 14, ey - 11)], eye)
        c.polygon([(rx + 14, ey - 14), (rx - 10, ey - 8), (rx - 10, ey - 5), (rx + 14, ey - 11)], eye)
        c.rect(58, 58, 82, 61, (160, 70, 80))
    else:
        for x in (lx, rx):
            c.ellipse(x, ey, 9, 12, eye)
            c.ellipse(x + 3, ey - 4, 3, 3, (255, 255, 255))
        c.rect(60, 56, 80, 60, (170, 70, 80))
    return c


def characters():
    nana = figure((70, 40, 30), (60, 90, 150), (250, 225, 205))
    nana.save("nana_body")
    for n, kind in ((1, "normal"), (2, "smile"), (3, "sad")):
        face_part(kind).save("nana_f%d" % n)
    gen = figure((220, 220, 225), (40, 50, 90), (230, 200, 175), old=True)
    gen.save("gen_body")
    for n, kind in ((1, "normal"), (2, "smile")):
        face_part(kind, (30, 30, 30)).save("gen_f%d" % n)
    # the cat: a small sitting figure in the same canvas size, so the slots line up
    cat = Canvas(SPR_W, SPR_H)
    col = (230, 150, 70)
    cat.ellipse(210, 560, 90, 80, col)
    cat.ellipse(210, 440, 66, 58, col)
    cat.polygon([(150, 420), (170, 360), (196, 404)], col)
    cat.polygon([(270, 420), (250, 360), (224, 404)], col)
    cat.polygon([(290, 600), (380, 520), (390, 540), (300, 630)], col)
    cat.ellipse(186, 440, 7, 10, (40, 60, 30))
    cat.ellipse(234, 440, 7, 10, (40, 60, 30))
    cat.polygon([(204, 462), (216, 462), (210, 470)], (200, 90, 90))
    cat.soften_alpha(1)
    cat.save("cat_body")


def faces():
    """Window faces: a head-and-shoulders cut of each figure, 200 x 200."""
    for name, body, part in (("face_nana1", "nana", face_part("normal")),
                             ("face_nana2", "nana", face_part("smile")),
                             ("face_nana3", "nana", face_part("sad")),
                             ("face_gen1", "gen", face_part("normal", (30, 30, 30)))):
        src = figure((70, 40, 30), (60, 90, 150), (250, 225, 205)) if body == "nana" else \
            figure((220, 220, 225), (40, 50, 90), (230, 200, 175), old=True)
        src.paste(part, FACE_X, FACE_Y)
        c = Canvas(200, 200)
        for y in range(200):
            for x in range(200):
                sx, sy = SPR_W // 2 - 130 + x * 260 // 200, 50 + y * 260 // 200
                i = (sy * SPR_W + sx) * 4
                q = src.px
                c.blend(x, y, q[i], q[i + 1], q[i + 2], q[i + 3])
        c.save(name)


# ---- window parts -------------------------------------------------------------------------

def rounded(c, x0, y0, x1, y1, r, col, a):
    c.rect(x0 + r, y0, x1 - r, y1, col, a)
    c.rect(x0, y0 + r, x0 + r, y1 - r, col, a)
    c.rect(x1 - r, y0 + r, x1, y1 - r, col, a)
    for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
        for y in range(cy - r, cy + r):
            for x in range(cx - r, cx + r):
                inside_corner = (x < x0 + r or x >= x1 - r) and (y < y0 + r or y >= y1 - r)
                if inside_corner:
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    cov = max(0.0, min(1.0, r - d + 0.5))
                    c.blend(x, y, col[0], col[1], col[2], int(a * cov))


def window_parts():
    tw = Canvas(1160, 200)
    rounded(tw, 0, 0, 1160, 200, 18, (160, 190, 230), 230)
    rounded(tw, 3, 3, 1157, 197, 15, (10, 20, 48), 235)
    tw.save("sys_tw")
    np_ = Canvas(240, 40)
    rounded(np_, 0, 0, 240, 40, 12, (160, 190, 230), 240)
    rounded(np_, 2, 2, 238, 38, 10, (30, 50, 100), 245)
    np_.save("sys_np")
    for name, edge, fill in (("sys_sel", (150, 170, 210), (20, 30, 60)), ("sys_sel2", (255, 230, 150), (60, 60, 110))):
        s = Canvas(560, 52)
        rounded(s, 0, 0, 560, 52, 14, edge, 240)
        rounded(s, 2, 2, 558, 50, 12, fill, 230)
        s.save(name)
    wp = Canvas(48, 48)
    rounded(wp, 0, 0, 48, 48, 12, (160, 190, 230), 230)
    rounded(wp, 2, 2, 46, 46, 10, (10, 20, 48), 230)
    wp.save("win_parts")
    # click-wait icon: four frames of a small lighthouse light turning
    clk = Canvas(4 * 32, 32)
    for k in range(4):
        a = 90 + 55 * k
        clk.ellipse(k * 32 + 16, 16, 7, 7, (255, 230, 150), a)
        clk.glow(k * 32 + 16, 16, 15, (255, 230, 150), a // 2)
    clk.save("sys_clickw")


# ---- save and load screens ----------------------------------------------------------------
# The layout here and the save keys of demo/game.ini describe the same rectangles: change both.

# A 5 x 7 dot font of the few Latin letters and digits the screens' labels need.
GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    " ": ["00000"] * 7,
}


def text_width(s, scale):
    return len(s) * 6 * scale - scale


def draw_text(c, s, x, y, scale, col, a=255):
    """Dot text with its top left at (x, y); each dot is a scale x scale square."""
    for k, ch in enumerate(s):
        for row, bits in enumerate(GLYPHS[ch]):
            for col_i, bit in enumerate(bits):
                if bit == "1":
                    x0, y0 = x + (k * 6 + col_i) * scale, y + row * scale
                    c.rect(x0, y0, x0 + scale, y0 + scale, col, a)


def draw_text_centred(c, s, rect, scale, col):
    x0, y0, x1, y1 = rect
    draw_text(c, s, (x0 + x1 - text_width(s, scale)) // 2, (y0 + y1 - 7 * scale) // 2, scale, col)


SV_PAGES = 10
SV_TAB = (56, 44)                  # savePageTabWidth, savePageTabHeight
SV_TAB_AT, SV_TAB_STEP = (360, 20), 64
SV_SLOT = (584, 104)               # saveSlotWidth, saveSlotHeight
SV_SLOT_AT, SV_SLOT_STEP = (48, 84), (600, 112)
SV_THUMB_AT = (10, 7)              # saveThumbX, saveThumbY (160 x 90)
SV_BUTTONS = {                     # x1, y1, x2, y2 as in game.ini
    "prev": (296, 20, 344, 64),
    "next": (1008, 20, 1056, 64),
    "close": (1188, 20, 1236, 64),
    "delete": (48, 652, 208, 700),
    "copy": (224, 652, 384, 700),
    "move": (400, 652, 560, 700),
    "tosave": (908, 652, 1064, 700),
    "toload": (1076, 652, 1232, 700),
}
# The quick-save page (9) and the auto-save page (10) are labelled Q and A.
SV_TAB_LABELS = ["1", "2", "3", "4", "5", "6", "7", "8", "Q", "A"]

# Edge, fill and label colours of a control: at rest, current (the "2" picture), under the pointer.
SV_STYLES = {
    "base": ((150, 175, 220), (14, 24, 56), (200, 215, 240)),
    "two": ((255, 230, 150), (60, 60, 110), (255, 230, 150)),
    "on": ((255, 244, 200), (44, 62, 120), (255, 255, 255)),
}


def sv_tab_rect(j):
    x = SV_TAB_AT[0] + j * SV_TAB_STEP
    return (x, SV_TAB_AT[1], x + SV_TAB[0], SV_TAB_AT[1] + SV_TAB[1])


def sv_control(c, rect, style, label=None, icon=None):
    edge, fill, ink = SV_STYLES[style]
    x0, y0, x1, y1 = rect
    rounded(c, x0, y0, x1, y1, 10, edge, 235)
    rounded(c, x0 + 2, y0 + 2, x1 - 2, y1 - 2, 8, fill, 245)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    if label:
        draw_text_centred(c, label, rect, 3, ink)
    elif icon == "prev":
        c.polygon([(cx + 8, cy - 12), (cx + 8, cy + 12), (cx - 10, cy)], ink)
    elif icon == "next":
        c.polygon([(cx - 8, cy - 12), (cx - 8, cy + 12), (cx + 10, cy)], ink)
    elif icon == "close":
        # an X of two bars 5 pixels thick
        for d in (1, -1):
            ax, ay, bx, by = cx - 11, cy - 11 * d, cx + 11, cy + 11 * d
            nx, ny = 2.5 * 0.7071, 2.5 * 0.7071 * d
            c.polygon([(ax - ny, ay + nx), (ax + ny, ay - nx), (bx + ny, by - nx), (bx - ny, by + nx)], ink)

def sv_screen(title, style):
    """A whole screen: the night background, the title, the tabs and buttons in one style."""
    c = Canvas(W, H)
    c.vgradient(0, H, [(0, (6, 10, 34)), (0.6, (14, 22, 58)), (1, (24, 30, 72))])
    stars(c, 120, H, 41)
    # light rules under the top bar and above the bottom bar
    c.rect(40, 74, W - 40, 76, (160, 190, 230), 120)
    c.rect(40, 642, W - 40, 644, (160, 190, 230), 120)
    draw_text(c, title, 56, 22, 6, (255, 236, 180))
    for j in range(SV_PAGES):
        sv_control(c, sv_tab_rect(j), style, label=SV_TAB_LABELS[j])
    for name, rect in SV_BUTTONS.items():
        label = {"delete": "DELETE", "copy": "COPY", "move": "MOVE", "tosave": "SAVE", "toload": "LOAD"}.get(name)
        sv_control(c, rect, style, label=label, icon=None if label else name)
    return c


def sv_frames():
    """Slot frames: at rest (sys_sv3) and under the pointer (sys_sv4), with the thumbnail's box."""
    w, h = SV_SLOT
    tx, ty = SV_THUMB_AT
    for name, edge, fill in (("sys_sv3", (120, 150, 200), (10, 20, 48)), ("sys_sv4", (255, 230, 150), (40, 50, 100))):
        f = Canvas(w, h)
        rounded(f, 0, 0, w, h, 12, edge, 220)
        rounded(f, 2, 2, w - 2, h - 2, 10, fill, 215)
        f.rect(tx - 1, ty - 1, tx + 161, ty + 91, edge, 160)
        f.rect(tx, ty, tx + 160, ty + 90, (4, 8, 24), 255)
        # an empty slot's mark: a small dim light in the thumbnail's box
        f.ellipse(tx + 80, ty + 45, 6, 6, edge, 90)
        f.save(name)


def sv_latest():
    """The latest save's mark: a small gold star."""
    c = Canvas(32, 32)
    pts = []
    for k in range(10):
        r = 14 if k % 2 == 0 else 6
        t = -math.pi / 2 + k * math.pi / 5
        pts.append((16 + r * math.cos(t), 16 + r * math.sin(t)))
    c.glow(16, 16, 16, (255, 230, 150), 90)
    c.polygon(pts, (255, 224, 112))
    c.save("sys_sv_latest")


def save_screens():
    for prefix, title in (("sys_sv", "SAVE"), ("sys_ld", "LOAD")):
        sv_screen(title, "base").save(prefix + "1")
        sv_screen(title, "two").save(prefix + "2")
        sv_screen(title, "on").save(prefix + "_on")
    sv_frames()
    sv_latest()


# ---- configuration screen -----------------------------------------------------------------
# The layout here and the part table of demo/game.ini describe the same rectangles: change both.
# sys_cfg1 is the screen at rest, sys_cfg2 every control lit (the filled slider bars, the chosen
# radio), sys_cfg4 the control under the pointer. The sliders are bars filled from sys_cfg2
# (VOLUME_KNOB in _system.S), so there is no knob picture.

CFG_SLIDER_X, CFG_SLIDER_W, CFG_SLIDER_H = 400, 512, 24
# label, element, top of the bar
CFG_SLIDERS = [("MASTER", 23, 108), ("MUSIC", 24, 160), ("VOICE", 25, 212), ("EFFECT", 26, 264),
               ("TEXT SPEED", 81, 332), ("AUTO SPEED", 71, 384), ("WINDOW", 29, 436)]
# label, top, [(choice label, element, x)]; each choice is 200 x 40
CFG_RADIOS = [("SKIP", 500, [("READ ONLY", 11, 400), ("ALL TEXT", 13, 620)]),
              ("VOICE ON CLICK", 556, [("STOP", 7, 400), ("CONTINUE", 8, 620)])]
CFG_RADIO_W, CFG_RADIO_H = 200, 40
# label, element, x1, y1, x2, y2
CFG_BUTTONS = [("DEFAULT", 66, 48, 652, 248, 700), ("TITLE", 67, 264, 652, 464, 700),
               ("EXIT GAME", 68, 480, 652, 720, 700), ("CLOSE", 64, 1032, 652, 1232, 700)]


def cfg_parts():
    """Every element's rectangle, x1, y1, x2, y2 (the part table's x, y, x + width, y + height)."""
    parts = {}
    for _, e, y in CFG_SLIDERS:
        parts[e] = (CFG_SLIDER_X, y, CFG_SLIDER_X + CFG_SLIDER_W, y + CFG_SLIDER_H)
    for _, y, choices in CFG_RADIOS:
        for _, e, x in choices:
            parts[e] = (x, y, x + CFG_RADIO_W, y + CFG_RADIO_H)
    for _, e, x0, y0, x1, y1 in CFG_BUTTONS:
        parts[e] = (x0, y0, x1, y1)
    return parts


def cfg_track(c, rect, style):
    """A slider's bar: an inset track at rest, filled with the lamp's gold when lit."""
    x0, y0, x1, y1 = rect
    if style == "two":
        c.rect(x0, y0, x1, y1, (120, 100, 60), 255)
        for x in range(x0 + 2, x1 - 2):
            t = (x - x0) / (x1 - x0)
            col = lerp((200, 150, 70), (255, 230, 150), t)
            c.rect(x, y0 + 2, x + 1, y1 - 2, col, 255)
        return
    edge = (255, 244, 200) if style == "on" else (150, 175, 220)
    c.rect(x0, y0, x1, y1, edge, 255)
    c.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, (6, 12, 36), 255)
    # a tick every eighth of the way
    for k in range(1, 8):
        x = x0 + k * (x1 - x0) // 8
        c.rect(x, y1 - 8, x + 1, y1 - 2, edge, 110)


def cfg_screen(style):
    c = Canvas(W, H)
    c.vgradient(0, H, [(0, (6, 10, 34)), (0.6, (14, 22, 58)), (1, (24, 30, 72))])
    stars(c, 120, H, 43)
    c.rect(40, 74, W - 40, 76, (160, 190, 230), 120)
    c.rect(40, 642, W - 40, 644, (160, 190, 230), 120)
    c.rect(40, 474, W - 40, 475, (160, 190, 230), 60)
    draw_text(c, "CONFIG", 56, 22, 6, (255, 236, 180))
    label = (200, 215, 240)
    for name, e, y in CFG_SLIDERS:
        draw_text(c, name, 96, y + 2, 3, label)
        cfg_track(c, cfg_parts()[e], style)
    for name, y, choices in CFG_RADIOS:
        draw_text(c, name, 96, y + 10, 3, label)
        for text, e, x in choices:
            sv_control(c, cfg_parts()[e], style, label=text)
    for text, e, x0, y0, x1, y1 in CFG_BUTTONS:
        sv_control(c, (x0, y0, x1, y1), style, label=text)
    return c


def config_screen():
    cfg_screen("base").save("sys_cfg1")
    cfg_screen("two").save("sys_cfg2")
    cfg_screen("on").save("sys_cfg4")


def panel():
    """The confirmation panel's body, in the window's look; its buttons are the engine's own."""
    c = Canvas(400, 160)
    rounded(c, 0, 0, 400, 160, 14, (160, 190, 230), 235)
    rounded(c, 2, 2, 398, 158, 12, (14, 24, 56), 240)
    c.save("sys_panel")


def backlog_parts():
    """The list backlog's parts (game.ini's backlog keys): the scroll column's bar, its thumb and
    arrows, the line under each entry, the voice button and the exit button, each plain and
    lit. Drawn pixel by pixel: small, hard-edged shapes."""
    def put(c, x, y, col):
        i = (y * c.w + x) * 4
        c.px[i:i + 4] = bytes(col)

    def framed(w, h, edge, inner, border=1):
        c = Canvas(w, h, edge)
        for y in range(border, h - border):
            for x in range(border, w - border):
                put(c, x, y, inner)
        return c

    framed(32, 600, (90, 100, 130, 230), (30, 34, 52, 200)).save("sys_bl_bar")
    framed(32, 40, (250, 250, 255, 255), (170, 185, 225, 255)).save("sys_bl_cur")
    line = Canvas(960, 2)
    for x in range(960):
        put(line, x, 0, (120, 140, 200, 160))
        put(line, x, 1, (120, 140, 200, 80))
    line.save("sys_bl_line")
    # Arrows: a triangle 20 wide growing by one pixel a side every two rows.
    for n, col in ((1, (150, 165, 210, 255)), (2, (255, 230, 140, 255))):
        for name, up in (("sys_bl_up", True), ("sys_bl_down", False)):
            c = Canvas(32, 32)
            for y in range(6, 26):
                k = (y - 6) // 2 if up else (25 - y) // 2
                for x in range(15 - k, 17 + k):
                    put(c, x, y, col)
            c.save(name + str(n))
    # The voice button: a disc of radius 14 with a loudspeaker.
    for n, col in ((1, (140, 190, 150, 255)), (2, (255, 230, 140, 255))):
        c = Canvas(32, 32)
        for y in range(32):
            for x in range(32):
                if (x + 0.5 - 16) ** 2 + (y + 0.5 - 16) ** 2 <= 196:
                    put(c, x, y, col)
        for y in range(7, 25):
            r = y if y < 16 else 31 - y
            x0 = 8 if r >= 12 else 14 + (3 * (11 - r)) // 2
            for x in range(x0, 21):
                put(c, x, y, (20, 30, 60, 255))
        c.save("sys_bl_vr" + str(n))
    # The exit button: a framed box with a cross.
    for n, col in ((1, (60, 70, 110, 220)), (2, (150, 90, 60, 220))):
        c = framed(120, 40, (230, 230, 240, 255), col, 2)
        for y in range(10, 31):
            for x in range(51, 70):
                if 39 <= x - y <= 41 or 79 <= x + y <= 81:
                    put(c, x, y, (240, 240, 250, 255))
        c.save("sys_bl_end" + str(n))


# ---- showcase parts: the viewer, the battle, manpu and objects, window buttons, side menu ----

def read_png(name):
    """One of the PNGs this script wrote (8-bit RGBA, filter 0 on every row) back as a Canvas."""
    with open(os.path.join(OUT, name + ".png"), "rb") as f:
        data = f.read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    c = Canvas(w, h)
    stride = w * 4
    for y in range(h):
        c.px[y * stride:(y + 1) * stride] = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
    return c


def shrunk(src, k):
    """src made k times smaller by averaging k x k blocks (opaque pictures)."""
    w, h = src.w // k, src.h // k
    c = Canvas(w, h)
    p, stride = src.px, src.w * 4
    for y in range(h):
        rows = [p[(y * k + j) * stride:(y * k + j + 1) * stride] for j in range(k)]
        for x in range(w):
            r = g = b = 0
            for row in rows:
                seg = row[x * k * 4:(x + 1) * k * 4]
                r += sum(seg[0::4])
                g += sum(seg[1::4])
                b += sum(seg[2::4])
            n = k * k
            i = (y * w + x) * 4
            c.px[i:i + 4] = bytes((r // n, g // n, b // n, 255))
    return c


def ev_lamp():
    """The event picture of the good ending: the lens of the lantern room, lit."""
    c = Canvas(W, H)
    c.vgradient(0, H, [(0, (20, 16, 30)), (0.6, (60, 40, 40)), (1, (30, 22, 24))])
    for k in range(9):
        x = 140 + k * 125
        c.rect(x, 0, x + 10, H, (90, 80, 70), 120)
    c.glow(640, 330, 520, (255, 220, 140), 170)
    for r, a in ((230, 70), (180, 90), (130, 110)):
        c.ellipse(640, 330, r, r * 1.2, (255, 240, 190), a)
    c.ellipse(640, 330, 46, 46, (255, 250, 230))
    c.rect(0, 600, W, H, (40, 30, 28))
    c.save("ev_lamp")


VW_SLOT = (320, 180)
VW_GALLERY_SLOTS = [(80, 120), (480, 120), (880, 120), (80, 380), (480, 380)]
VW_SCENE_SLOTS = [(160, 200), (800, 200)]
VW_MUSIC_SLOTS = [(380, 200, 900, 280), (380, 320, 900, 400)]
VW_TABS = [("CG", (720, 16, 840, 60)), ("SCENE", (860, 16, 1020, 60)), ("MUSIC", (1040, 16, 1200, 60))]
VW_EXIT = (1112, 652, 1232, 700)
# The jukebox of every viewer: previous, play, stop, next; the track's title picture beside it.
VW_JUKEBOX = [("prev", (48, 652, 96, 700)), ("PLAY", (112, 652, 208, 700)), ("STOP", (224, 652, 320, 700)),
              ("next", (336, 652, 384, 700))]
VW_TRACK_AT = (420, 660)


def vw_page(title, lit, slots):
    """A viewer page: the night base, the title, the viewer tabs, exit and jukebox, the slot frames;
    lit = the highlight picture (every frame and control lit)."""
    style = "on" if lit else "base"
    c = Canvas(W, H)
    c.vgradient(0, H, [(0, (6, 10, 34)), (0.6, (14, 22, 58)), (1, (24, 30, 72))])
    stars(c, 100, H, 53)
    c.rect(40, 74, W - 40, 76, (160, 190, 230), 120)
    c.rect(40, 642, W - 40, 644, (160, 190, 230), 120)
    draw_text(c, title, 56, 22, 6, (255, 236, 180))
    for label, rect in VW_TABS:
        sv_control(c, rect, "two" if label == title else style, label=label)
    sv_control(c, VW_EXIT, style, label="EXIT")
    for label, rect in VW_JUKEBOX:
        if label in ("prev", "next"):
            sv_control(c, rect, style, icon=label)
        else:
            sv_control(c, rect, style, label=label)
    edge = (255, 230, 150) if lit else (120, 150, 200)
    for x0, y0, x1, y1 in slots:
        rounded(c, x0 - 6, y0 - 6, x1 + 6, y1 + 6, 10, edge, 230 if lit else 160)
        c.rect(x0, y0, x1, y1, (4, 8, 24), 255)
    return c


def viewer_pages():
    sw, sh = VW_SLOT
    gallery = [(x, y, x + sw, y + sh) for x, y in VW_GALLERY_SLOTS]
    scene = [(x, y, x + sw, y + sh) for x, y in VW_SCENE_SLOTS]
    for lit, suffix in ((False, "1"), (True, "2")):
        vw_page("CG", lit, gallery).save("vw_cg" + suffix)
        vw_page("SCENE", lit, scene).save("vw_scn" + suffix)
        m = vw_page("MUSIC", lit, VW_MUSIC_SLOTS)
        for k, (x0, y0, x1, y1) in enumerate(VW_MUSIC_SLOTS):
            draw_text_centred(m, "TRACK " + str(k + 1), (x0, y0, x1, y1), 5,
                              (255, 236, 180) if lit else (200, 215, 240))
        m.save("vw_mus" + suffix)
    plate = Canvas(sw, sh)
    rounded(plate, 0, 0, sw, sh, 8, (30, 40, 80), 255)
    draw_text_centred(plate, "LOCKED", (0, 0, sw, sh), 4, (110, 130, 180))
    plate.save("vw_plate")
    for name, source in (("th_dusk", "bg_dusk"), ("th_harbor", "bg_harbor"), ("th_lighthouse", "bg_lighthouse"),
                         ("th_room", "room_base"), ("th_lamp", "ev_lamp")):
        shrunk(read_png(source), 4).save(name)
    for k in (1, 2):
        t = Canvas(240, 32)
        draw_text(t, "TRACK " + str(k), 0, 4, 4, (255, 236, 180))
        t.save("vw_track%d" % k)


# The battle keeps its layout in 1024 x 768 whatever the screen: buttons and bars at fixed places.
BT_ATTACK = (99, 99)
BT_SPECIAL = (231, 179)
BT_GUARD = (245, 115)
BT_BAR = (357, 26)


def battle_parts():
    c = Canvas(1024, 768)
    c.vgradient(0, 768, [(0, (20, 22, 34)), (0.5, (50, 56, 80)), (1, (14, 18, 30))])
    for k in range(6):
        c.ellipse(120 + k * 170, 160 + (k % 2) * 40, 160, 60, (70, 74, 96), 150)
    c.vgradient(560, 768, [(0, (26, 36, 60)), (1, (6, 8, 18))])
    for k in range(30):
        y = 570 + (k * 41) % 190
        x = (k * 173) % 1024
        c.rect(x, y, x + 90, y + 3, (200, 210, 240), 60)
    c.save("bt_storm")
    frame = Canvas(1024, 768)
    for x0 in (30, 621):
        rounded(frame, x0, 16, x0 + 373, 58, 8, (200, 210, 240), 220)
        frame.rect(x0 + 6, 22, x0 + 367, 52, (10, 12, 24), 255)
    frame.save("bt_frame2")
    for name, col in (("bt_hp_l", (110, 220, 140)), ("bt_hp_r", (240, 110, 90))):
        bar = Canvas(*BT_BAR)
        bar.vgradient(0, BT_BAR[1], [(0, col), (1, lerp(col, (0, 0, 0), 0.4))])
        bar.save(name)
    g = Canvas(32, 411)
    g.vgradient(0, 411, [(0, (255, 240, 150)), (1, (200, 120, 40))])
    g.save("bt_chargegauge")
    digits = Canvas(344, 45)
    for k in range(10):
        draw_text(digits, str(k), k * 30 + 3, 2, 5, (255, 240, 180))
    draw_text(digits, "X", 314, 2, 5, (255, 240, 180))
    digits.save("btl_num")
    for name, x0 in (("dam_l", 0), ("dam_r", 0)):
        d = Canvas(377, 500)
        d.glow(188, 250, 260, (255, 80, 60), 200)
        d.save(name)
    for prefix, size, label in (("bt_atbt_", BT_ATTACK, "ATK"), ("bt_spbt_", BT_SPECIAL, "FINISH"),
                                ("bt_Gbt_", BT_GUARD, "GUARD")):
        for state, style in enumerate(("base", "on", "two", "base")):
            b = Canvas(*size)
            sv_control(b, (0, 0, size[0], size[1]), style, label=label)
            if state == 3:
                b.rect(0, 0, size[0], size[1], (0, 0, 0), 130)
            b.save(prefix + str(state))
    # The two sides are whole 1024 x 768 pictures, each figure drawn where it stands.
    me = Canvas(1024, 768)
    me.ellipse(200, 250, 40, 46, (230, 200, 170))
    me.polygon([(140, 580), (260, 580), (240, 310), (160, 310)], (50, 70, 120))
    me.rect(170, 220, 230, 240, (40, 30, 30))
    me.save("bt_keeper")
    storm = Canvas(1024, 768)
    ox, oy = 620, 160
    for k, (x, y, r) in enumerate(((200, 150, 120), (110, 190, 90), (290, 190, 90), (200, 240, 100))):
        storm.ellipse(ox + x, oy + y, r, r * 0.8, (60 + k * 10, 64 + k * 10, 90 + k * 10), 245)
    storm.polygon([(ox + x, oy + y) for x, y in ((190, 260), (230, 260), (200, 330), (240, 330), (160, 400),
                                                  (185, 320), (150, 320))], (255, 240, 120))
    storm.ellipse(ox + 160, oy + 160, 14, 10, (255, 240, 150))
    storm.ellipse(ox + 240, oy + 160, 14, 10, (255, 240, 150))
    storm.save("bt_storm_c")
    flash = Canvas(200, 200)
    flash.glow(100, 100, 100, (255, 250, 200), 255)
    flash.save("bt_flash")


def manpu_parts():
    # A sweat drop falling a little in three frames.
    for k in range(3):
        c = Canvas(40, 60)
        y = 16 + k * 8
        c.polygon([(20, y - 14), (30, y + 4), (10, y + 4)], (150, 200, 255), 230)
        c.ellipse(20, y + 6, 10, 10, (150, 200, 255), 230)
        c.ellipse(17, y + 4, 3, 3, (255, 255, 255), 220)
        c.save("sweat%d" % (k + 1))
    # A gull's four wing beats, 80 x 40.
    for k in range(4):
        c = Canvas(80, 40)
        lift = (-12, -4, 6, -4)[k]
        for side in (-1, 1):
            c.polygon([(40, 22), (40 + side * 36, 20 + lift), (40 + side * 30, 24 + lift), (40, 27)],
                      (240, 240, 245))
        c.ellipse(40, 24, 6, 4, (230, 230, 235))
        c.save("gull%d" % (k + 1))


# Window buttons: number, label. Each is drawn at rest (A), under the pointer (B) and pressed (C).
QUICK_BUTTONS = [(1, "SKIP"), (3, "LOG"), (4, "AUTO"), (5, "QSAVE"), (6, "QLOAD"), (7, "SAVE"), (8, "LOAD"),
                 (9, "CONFIG"), (10, "VOICE")]
QB_SIZE = (84, 28)


def quick_buttons():
    for k, label in QUICK_BUTTONS:
        for letter, style in (("a", "base"), ("b", "on"), ("c", "two")):
            c = Canvas(*QB_SIZE)
            edge, fill, ink = SV_STYLES[style]
            rounded(c, 0, 0, QB_SIZE[0], QB_SIZE[1], 8, edge, 230)
            rounded(c, 2, 2, QB_SIZE[0] - 2, QB_SIZE[1] - 2, 6, fill, 240)
            draw_text_centred(c, label, (0, 0, QB_SIZE[0], QB_SIZE[1]), 2, ink)
            c.save("sys_qb%02d%s" % (k, letter))


# The side menu: its buttons (label, key of _system.S) top to bottom in a 200 x 520 picture.
SIDE_BUTTONS = [("SAVE", "SDB_SAVE"), ("LOAD", "SDB_LOAD"), ("QSAVE", "SDB_QSV"), ("QLOAD", "SDB_QLD"),
                ("LOG", "SDB_BLOG"), ("AUTO", "SDB_AUTO"), ("SKIP", "SDB_SKIP"), ("CONFIG", "SDB_CFG"),
                ("TITLE", "SDB_TITLE"), ("CLOSE", "SDB_CLOSE")]
SIDE_SIZE = (200, 520)


def side_button_rect(k):
    return (12, 12 + k * 50, 188, 12 + k * 50 + 42)


def side_menu():
    base = Canvas(*SIDE_SIZE)
    rounded(base, 0, 0, SIDE_SIZE[0], SIDE_SIZE[1], 14, (160, 190, 230), 235)
    rounded(base, 2, 2, SIDE_SIZE[0] - 2, SIDE_SIZE[1] - 2, 12, (10, 20, 48), 240)
    base.save("sidem_base")
    for name, style, dim in (("sidem_off", "base", False), ("sidem_on", "on", False), ("sidem_click", "two", False),
                             ("sidem_none", "base", True)):
        c = Canvas(*SIDE_SIZE)
        for k, (label, _) in enumerate(SIDE_BUTTONS):
            sv_control(c, side_button_rect(k), style, label=label)
        if dim:
            c.rect(0, 0, SIDE_SIZE[0], SIDE_SIZE[1], (10, 20, 48), 150)
        c.save(name)


# The selection tree's pictures: the chapter level CP01 and the two levels below it, each a
# background with its node highlight (_ONM), pressed node (_CLICK) and cover for nodes not seen
# yet (_MASK, whose size is every node's hit box); the exit button.
ST_NODE = (400, 64)


def seltree_parts():
    for name, title in (("cp01", "CHAPTERS"), ("st_ch1", "CHAPTER 1"), ("st_gr1", "SCENES")):
        c = Canvas(W, H)
        c.vgradient(0, H, [(0, (8, 12, 38)), (1, (26, 32, 74))])
        stars(c, 90, H, 61)
        draw_text(c, title, 56, 22, 6, (255, 236, 180))
        c.rect(40, 74, W - 40, 76, (160, 190, 230), 120)
        c.save(name)
        for suffix, style in (("_onm", "on"), ("_click", "two")):
            n = Canvas(*ST_NODE)
            edge, fill, _ = SV_STYLES[style]
            rounded(n, 0, 0, ST_NODE[0], ST_NODE[1], 12, edge, 120)
            n.save(name + suffix)
        m = Canvas(*ST_NODE)
        rounded(m, 0, 0, ST_NODE[0], ST_NODE[1], 12, (30, 40, 80), 255)
        draw_text_centred(m, "LOCKED", (0, 0, ST_NODE[0], ST_NODE[1]), 3, (110, 130, 180))
        m.save(name + "_mask")
    for name, style in (("st_exit", "base"), ("st_exit_onm", "on")):
        c = Canvas(120, 48)
        sv_control(c, (0, 0, 120, 48), style, label="EXIT")
        c.save(name)


def main():
    os.makedirs(OUT, exist_ok=True)
    todo = [bg_title, bg_dusk, bg_harbor, bg_lighthouse, bg_room, room_parts, rule, characters, faces,
            window_parts, save_screens, config_screen, panel, backlog_parts,
            ev_lamp, viewer_pages, battle_parts, manpu_parts, quick_buttons, side_menu, seltree_parts]
    only = set(sys.argv[1:])
    for f in todo:
        if not only or f.__name__ in only:
            f()


if __name__ == "__main__":
    main()
