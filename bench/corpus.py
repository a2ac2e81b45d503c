"""Benchmark corpus: the documents every configuration prints.

Every document reaches Ghostscript as PostScript. PDF documents go through
poppler's pdftops first (Debian's gs handles multi-page PDFs badly with the
opvp device under SAFER, and a print system hands it PostScript anyway). The
generated documents are made here, deterministically, so that every machine
measures the same input:

  text-500          500 pages of running text in three fonts
  text-5            the first 5 pages of text-500 (peak memory must not grow
                    with the page count)
  photos-20         20 pages, each one full-page 1200x1600 RGB photo-like image
  strokes-100k      one page of 100,000 stroked lines and curves
  transparency-20   20 pages of translucent overlapping art and text, written
                    as PDF; pdftops flattens the transparency into images

Only the Python 3 standard library is used.
"""

import math
import os
import random
import shutil
import subprocess
import zlib
from base64 import a85encode

# Bumped whenever a generator changes, so that cached files are remade.
GENERATOR_VERSION = "1"

A4_W, A4_H = 595, 842

CUPS_TESTPAGE = "/usr/share/cups/data/default-testpage.pdf"
GS9_COLOR = "/usr/share/doc/ghostscript/GS9_Color_Management.pdf"

WORDS = (
    "the print path turns every page into vector commands for the printer while "
    "ghostscript interprets the document and calls the driver for each path image "
    "and glyph a job module wraps the data into an envelope with the settings of "
    "the job such as paper finishing quality duplex accounting secure release "
    "colour mode resolution orientation media type binding edge toner saving "
    "office printers receive the stream over the network or a local port"
).split()


class Document:
    """One corpus entry: a name, how to make its PostScript, and a note."""

    def __init__(self, name, note, make, generated, source=None):
        self.name = name
        self.source = source  # input file that must exist on this machine
        self.note = note
        self.make = make  # callable(path) writing the PostScript file
        self.generated = generated
        self.path = None  # set by prepare()


def _ps_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_text(path, pages):
    """Writes `pages` pages of text: a heading, then justified-looking lines."""
    rng = random.Random(500)
    with open(path, "w", encoding="ascii") as out:
        out.write("%!PS-Adobe-3.0\n%%Creator: telv bench corpus\n")
        out.write("%%%%Pages: %d\n%%%%BoundingBox: 0 0 %d %d\n%%%%EndComments\n" % (pages, A4_W, A4_H))
        out.write("%%BeginProlog\n/L { moveto show } bind def\n%%EndProlog\n")
        for page in range(1, pages + 1):
            out.write("%%%%Page: %d %d\n" % (page, page))
            out.write("<< /PageSize [%d %d] >> setpagedevice\n" % (A4_W, A4_H))
            out.write("/Helvetica-Bold 16 selectfont\n")
            out.write("%s 56 790 L\n" % _ps_string("Chapter %d: %s" % (page, " ".join(rng.sample(WORDS, 4)))))
            y = 760
            line = 0
            while y > 60:
                font = "/Times-Italic" if line % 17 == 16 else "/Times-Roman"
                out.write("%s 10 selectfont\n" % font)
                text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(11, 15)))
                out.write("%s 56 %d L\n" % (_ps_string(text[:95]), y))
                y -= 12
                line += 1
            out.write("/Courier 8 selectfont\n%s 280 30 L\n" % _ps_string("- %d -" % page))
            out.write("showpage\n")
        out.write("%%EOF\n")


def _photo_luts(count, seed):
    """`count` smooth tone curves per channel, to vary an image along its rows."""
    luts = []
    for k in range(count):
        per_channel = []
        for c in range(3):
            gain = 0.55 + 0.45 * math.sin(k / count * 2 * math.pi + c * 2.1 + seed)
            lift = 60 + 50 * math.cos(k / count * 4 * math.pi + c + seed)
            per_channel.append(bytes(max(0, min(255, int(v * gain + lift))) for v in range(256)))
        luts.append(per_channel)
    return luts


def _photo_profiles(width, count, seed):
    """`count` horizontal profiles: smooth waves with a little grain."""
    rng = random.Random(seed)
    profiles = []
    for k in range(count):
        phase = rng.uniform(0, 2 * math.pi)
        row = bytearray(width)
        for x in range(width):
            v = 128 + 70 * math.sin(x / 53.0 + phase) + 40 * math.sin(x / 11.0 + k) + rng.randint(-10, 10)
            row[x] = max(0, min(255, int(v)))
        profiles.append(bytes(row))
    return profiles


def _photo_rows(width, height, page, profiles, luts):
    """Yields the RGB rows of one photo-like image (varies with `page`)."""
    rgb = bytearray(width * 3)
    for y in range(height):
        profile = profiles[(y * 7 // 5 + page * 3) % len(profiles)]
        shift = (y // 3 + page * 41) % width
        base = profile[shift:] + profile[:shift]
        lut = luts[(y // 9 + page * 5) % len(luts)]
        rgb[0::3] = base.translate(lut[(page) % 3])
        rgb[1::3] = base.translate(lut[(page + 1) % 3])
        rgb[2::3] = base.translate(lut[(page + 2) % 3])
        yield bytes(rgb)


def write_photos(path, pages, width=1200, height=1600):
    """Writes `pages` pages, each a full-page RGB image (Flate + ASCII85)."""
    profiles = _photo_profiles(width, 48, 20)
    luts = _photo_luts(64, 0.7)
    with open(path, "w", encoding="ascii") as out:
        out.write("%!PS-Adobe-3.0\n%%Creator: telv bench corpus\n")
        out.write("%%%%Pages: %d\n%%%%BoundingBox: 0 0 %d %d\n%%%%EndComments\n" % (pages, A4_W, A4_H))
        for page in range(1, pages + 1):
            comp = zlib.compressobj(6)
            data = b"".join(comp.compress(row) for row in _photo_rows(width, height, page, profiles, luts))
            data += comp.flush()
            out.write("%%%%Page: %d %d\n" % (page, page))
            out.write("<< /PageSize [%d %d] >> setpagedevice\n" % (A4_W, A4_H))
            out.write("gsave 28 28 translate %d %d scale /DeviceRGB setcolorspace\n" % (A4_W - 56, A4_H - 56))
            out.write(
                "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                "   /ImageMatrix [%d 0 0 -%d 0 %d]\n"
                "   /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n"
                % (width, height, width, height, height)
            )
            encoded = a85encode(data, wrapcol=76).decode("ascii")
            out.write(encoded)
            out.write("~>\ngrestore\n")
            out.write("/Helvetica 9 selectfont 28 14 moveto (Photo %d) show\nshowpage\n" % page)
        out.write("%%EOF\n")


def write_strokes(path, strokes=100000):
    """Writes one page of `strokes` separate strokes: lines, and every fourth a
    curve, in changing colours and widths. The page is a program (seeded rand),
    so the file stays small while gs makes 100,000 stroke calls."""
    with open(path, "w", encoding="ascii") as out:
        out.write("%!PS-Adobe-3.0\n%%Creator: telv bench corpus\n")
        out.write("%%%%Pages: 1\n%%%%BoundingBox: 0 0 %d %d\n%%%%EndComments\n" % (A4_W, A4_H))
        out.write("%%Page: 1 1\n")
        out.write("<< /PageSize [%d %d] >> setpagedevice\n" % (A4_W, A4_H))
        out.write(
            "20251217 srand\n"
            "/r { rand 65536 mod 65536 div } bind def\n"
            "1 setlinecap 1 setlinejoin\n"
            "0 1 %d {\n"
            "  dup 8 mod 0 eq { r r r setrgbcolor r 2 mul 0.1 add setlinewidth } if\n"
            "  r %d mul 20 add r %d mul 20 add moveto\n"
            "  4 mod 0 eq\n"
            "    { r 40 mul 20 sub r 40 mul 20 sub r 40 mul 20 sub r 40 mul 20 sub\n"
            "      r 40 mul 20 sub r 40 mul 20 sub rcurveto }\n"
            "    { r 40 mul 20 sub r 40 mul 20 sub rlineto } ifelse\n"
            "  stroke\n"
            "} for\n" % (strokes - 1, A4_W - 40, A4_H - 40)
        )
        out.write("showpage\n%%EOF\n")


def _circle(cx, cy, r):
    k = 0.5523 * r
    return (
        "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h\n"
        % (cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k,
           cx - r, cy, cx - r, cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy)
    )


def write_transparency_pdf(path, pages):
    """Writes a PDF whose pages overlap translucent circles and rectangles
    (constant alpha 0.2 to 0.8, Multiply blending) under and over text."""
    rng = random.Random(77)
    objects = []  # object bodies, numbered from 1

    def add(body):
        objects.append(body)
        return len(objects)

    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    states = []
    for alpha in (0.2, 0.4, 0.6, 0.8):
        states.append(add(("<< /Type /ExtGState /ca %.1f /CA %.1f /BM /Multiply >>" % (alpha, alpha)).encode()))
    resources = "<< /Font << /F1 %d 0 R >> /ExtGState << %s >> >>" % (
        font, " ".join("/A%d %d 0 R" % (i, s) for i, s in enumerate(states)))
    pages_id = len(objects) + 1 + 2 * pages  # the page tree comes after all pages
    kids = []
    for page in range(1, pages + 1):
        ops = ["BT /F1 14 Tf 60 780 Td (Translucent page %d) Tj ET\n" % page]
        for i in range(24):
            ops.append("q /A%d gs %.2f %.2f %.2f rg\n" % (i % 4, rng.random(), rng.random(), rng.random()))
            if i % 3 == 0:
                ops.append("%d %d %d %d re f Q\n" % (rng.randint(40, 400), rng.randint(60, 650),
                                                     rng.randint(60, 180), rng.randint(60, 180)))
            else:
                ops.append(_circle(rng.randint(80, 515), rng.randint(100, 740), rng.randint(30, 110)) + "f Q\n")
        ops.append("BT /F1 10 Tf 60 60 Td (%s) Tj ET\n" % " ".join(rng.sample(WORDS, 8)))
        content = zlib.compress("".join(ops).encode("ascii"))
        stream = add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(content) + content + b"\nendstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Resources %s /Contents %d 0 R "
                         "/Group << /S /Transparency /CS /DeviceRGB >> >>"
                         % (pages_id, A4_W, A4_H, resources, stream)).encode()))
    assert add(("<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, " ".join("%d 0 R" % k for k in kids))).encode()) == pages_id
    catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_id)

    with open(path, "wb") as out:
        out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for number, body in enumerate(objects, 1):
            offsets.append(out.tell())
            out.write(b"%d 0 obj\n" % number + body + b"\nendobj\n")
        xref = out.tell()
        out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
        for offset in offsets:
            out.write(b"%010d 00000 n \n" % offset)
        out.write(b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref))


def pdf_to_ps(pdf, ps):
    """Converts a PDF to PostScript with poppler's pdftops."""
    subprocess.run([shutil.which("pdftops") or "pdftops", pdf, ps], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _from_pdf(pdf):
    def make(path):
        pdf_to_ps(pdf, path)
    return make


def _generated_pdf(writer, *args):
    def make(path):
        pdf = os.path.join(os.path.dirname(path), os.path.basename(path).split(".")[0] + ".pdf")
        writer(pdf, *args)
        pdf_to_ps(pdf, path)
    return make


def documents(source_dir):
    """Returns the corpus, in report order. Entries whose source is missing on
    this machine are left out (the caller reports them as skipped)."""
    docs = []
    samples = os.path.join(source_dir, "data", "samples")
    if os.path.isdir(samples):
        for name in sorted(os.listdir(samples)):
            full = os.path.join(samples, name)
            if name.endswith(".ps"):
                docs.append(Document("sample", "our sample document (%s)" % name,
                                     lambda p, f=full: shutil.copyfile(f, p), False, full))
                break
            if name.endswith(".pdf"):
                docs.append(Document("sample", "our sample document (%s, via pdftops)" % name,
                                     _from_pdf(full), False, full))
                break
    docs.append(Document("cups-testpage", "default-testpage.pdf of cups, via pdftops",
                         _from_pdf(CUPS_TESTPAGE), False, CUPS_TESTPAGE))
    docs.append(Document("gs9-color", "GS9_Color_Management.pdf of ghostscript-doc, via pdftops",
                         _from_pdf(GS9_COLOR), False, GS9_COLOR))
    docs.append(Document("text-500", "500 pages of text", lambda p: write_text(p, 500), True))
    docs.append(Document("text-5", "the first 5 pages of text-500", lambda p: write_text(p, 5), True))
    docs.append(Document("photos-20", "20 pages, one 1200x1600 RGB photo each", lambda p: write_photos(p, 20), True))
    docs.append(Document("strokes-100k", "1 page of 100,000 strokes", write_strokes, True))
    docs.append(Document("transparency-20", "20 pages of translucent art (PDF, flattened by pdftops)",
                         _generated_pdf(write_transparency_pdf, 20), True))
    return docs


def missing_source(doc):
    """Names the missing input file of a document, or None."""
    if doc.source and not os.path.exists(doc.source):
        return doc.source
    return None


def page_count(path):
    """Pages announced by the file's %%Pages: comment (0 when absent)."""
    with open(path, "rb") as f:
        for line in f:
            if line.startswith(b"%%Pages:"):
                words = line.split()
                if len(words) > 1 and words[1].isdigit():
                    return int(words[1])
            if line.startswith(b"%%EndComments"):
                break
    return 0


def prepare(doc, corpus_dir):
    """Makes the PostScript file of `doc` in corpus_dir unless it is there
    already (from the same generator version, and newer than its source file);
    sets doc.path."""
    os.makedirs(corpus_dir, exist_ok=True)
    path = os.path.join(corpus_dir, doc.name + ".ps")
    stamp = path + ".v" + GENERATOR_VERSION
    stale = doc.source and os.path.exists(path) and os.path.getmtime(doc.source) > os.path.getmtime(path)
    if stale or not (os.path.exists(path) and os.path.exists(stamp)):
        tmp = path + ".tmp.ps"
        doc.make(tmp)
        os.replace(tmp, path)
        with open(stamp, "w", encoding="ascii"):
            pass
    doc.path = path
    return path


if __name__ == "__main__":
    import argparse

    parser = argparse.ArgumentParser(description="Makes the benchmark corpus as PostScript files.")
    parser.add_argument("--source-dir", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--out", required=True, help="folder for the PostScript files")
    parser.add_argument("names", nargs="*", help="documents to make (default: all)")
    args = parser.parse_args()
    for d in documents(args.source_dir):
        if args.names and d.name not in args.names:
            continue
        print(d.name, prepare(d, args.out), os.path.getsize(d.path))
