#!/usr/bin/python3
# Makes the PDF fixtures of the PDF backend's tests (python3-cairo, qpdf):
#   one.pdf    one page of 200 x 100 pt: a red box from (20, 20) of 60 x 30 pt,
#              and an image of 40 x 20 pixels drawn 72 x 36 pt large (40 dpi)
#   three.pdf  three pages of 144 x 72 pt, 72 x 144 pt and 100 x 100 pt, no image
#   locked.pdf one.pdf encrypted with the user password "secret"
# Run from this folder: /usr/bin/python3 make_fixtures.py
import subprocess
import cairo


def one():
    s = cairo.PDFSurface("one.pdf", 200, 100)
    c = cairo.Context(s)
    c.set_source_rgb(1, 0, 0)
    c.rectangle(20, 20, 60, 30)
    c.fill()
    img = cairo.ImageSurface(cairo.FORMAT_RGB24, 40, 20)
    ic = cairo.Context(img)
    ic.set_source_rgb(0, 0, 1)
    ic.paint()
    c.save()
    c.translate(110, 50)
    c.scale(72 / 40, 36 / 20)
    c.set_source_surface(img, 0, 0)
    c.get_source().set_filter(cairo.FILTER_NEAREST)
    c.paint()
    c.restore()
    s.finish()


def three():
    s = cairo.PDFSurface("three.pdf", 144, 72)
    c = cairo.Context(s)
    for w, h in ((144, 72), (72, 144), (100, 100)):
        s.set_size(w, h)
        c.set_source_rgb(0, 0, 0)
        c.rectangle(0, 0, 10, 10)
        c.fill()
        c.show_page()
    s.finish()


one()
three()
subprocess.run(["qpdf", "--encrypt", "secret", "owner", "256", "--", "one.pdf", "locked.pdf"], check=True)
