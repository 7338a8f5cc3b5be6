# SPDX-License-Identifier: BSD-3-Clause
"""The derivi tool as a user meets it.

Every case runs in a folder of its own that holds the fixture files. Beyond
its own expectations, each run checks that the files it does not name as
outputs are byte for byte as they were, that no temporary file is left, and,
when the run fails, that every file is as it was and no new one appeared: no
partial output, and an existing output untouched.

Run by CTest as derivi_cli (DERIVI names the tool), or by hand:
  DERIVI=build/tools/derivi /usr/bin/python3 -m pytest -q tools/cli_test.py
"""

import os
import re
import resource
import shlex
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import zlib
from fractions import Fraction
from pathlib import Path

import pytest

DERIVI = os.environ.get("DERIVI", "derivi")
SAMPLE = Path(__file__).resolve().parent / "sample" / "camera.png"

COMMANDS = ["absdiff", "accumulate", "boxsum", "canny", "close", "corners", "dilate",
            "distance", "erode", "fill", "info", "laplace", "match", "motion", "norm", "open",
            "orientation", "profile", "pyramid", "scharr", "sobel", "stats"]


# Image files written byte by byte, so that each layout is exactly the one
# under test.

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def pack_row(pixels, depth):
    samples = [s for p in pixels for s in p]
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    per = 8 // depth
    out = bytearray()
    for i in range(0, len(samples), per):
        byte = 0
        for j, s in enumerate(samples[i:i + per]):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def png_bytes(pixels, color_type, depth, palette=None, trns=None, gamma=None, interlace=False):
    """pixels[y][x] is a tuple of samples (a palette index for type 3)."""
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    if interlace:
        raw = b"".join(b"\0" + pack_row(pixels[y][xs::dx], depth)
                       for xs, ys, dx, dy in ADAM7 for y in range(ys, height, dy)
                       if pixels[y][xs::dx])
    else:
        raw = b"".join(b"\0" + pack_row(row, depth) for row in pixels)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(
        ">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0))
    if gamma is not None:
        out += chunk(b"gAMA", struct.pack(">I", gamma))
    if palette is not None:
        out += chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def pnm_bytes(magic, width, height, maxval, samples):
    body = (b"".join(struct.pack(">H", s) for s in samples) if maxval > 255
            else bytes(samples))
    return b"%s\n# a comment\n%d %d\n%d\n" % (magic, width, height, maxval) + body


def rounded(v, maxval):
    """round(v * 255 / maxval), halves up."""
    return int(Fraction(v * 255, maxval) + Fraction(1, 2))


# 16-bit values around the rounding steps of v / 257.
WORDS = [0, 128, 129, 385, 386, 32896, 65406, 65407, 65535]
GREY_ROW = [3, 40, 90, 128, 200, 255]


def build_fixtures(folder):
    shutil.copy(SAMPLE, folder / "photo.png")
    files = {
        "g16.png": png_bytes([[(v,) for v in WORDS]], 0, 16),
        "flat16.png": png_bytes([[(32896,)] * 8] * 8, 0, 16),
        "ga.png": png_bytes([[(v, 128) for v in GREY_ROW]], 4, 8),
        "ga16.png": png_bytes([[(v, 1000) for v in WORDS]], 4, 16),
        "rgba.png": png_bytes([[(100, 150, 200, 128)] * 4], 6, 8),
        "rgba16.png": png_bytes([[(v, 65535 - v, 32896, 0) for v in WORDS]], 6, 16),
        "palette.png": png_bytes([[(i % 4,) for i in range(6)]], 3, 2,
                                 palette=[(0, 0, 0), (255, 0, 0), (10, 20, 30), (40, 50, 60)],
                                 trns=b"\xff\x00"),
        "grey2.png": png_bytes([[(i,) for i in range(4)]], 0, 2),
        "gamma.png": png_bytes([[(v,) for v in GREY_ROW]], 0, 8, gamma=100000),
        "keyed.png": png_bytes([[(v,) for v in GREY_ROW]], 0, 8, trns=b"\x00\x28"),
        "interlaced.png": png_bytes([[((7 * x + 13 * y) % 256,) for x in range(13)]
                                     for y in range(11)], 0, 8, interlace=True),
        "p15.pgm": pnm_bytes(b"P5", 16, 1, 15, list(range(16))),
        "p7.ppm": pnm_bytes(b"P6", 2, 1, 7, [0, 1, 2, 3, 4, 7]),
        "p300.pgm": pnm_bytes(b"P5", 4, 1, 300, [0, 1, 150, 300]),
        "p16.pgm": pnm_bytes(b"P5", len(WORDS), 1, 65535, WORDS),
        "above.pgm": pnm_bytes(b"P5", 2, 1, 15, [3, 16]),
        "CAM.PGM": pnm_bytes(b"P5", 40, 30, 255, [x * 5 + y for y in range(30)
                                                   for x in range(40)]),
        "ascii.pgm": b"P2\n2 1\n255\n0 255\n",
        # Comments right after the numbers, the last one's newline before the samples.
        "tight.pgm": b"P5\n4#w\n1 #h\n255# m\n" + bytes([0, 85, 170, 255]),
        "notes.png": b"these are words, not pixels\n",
        "empty.png": b"",
    }
    for name, data in files.items():
        (folder / name).write_bytes(data)
    photo = (folder / "photo.png").read_bytes()
    (folder / "png-named.pgm").write_bytes(photo)
    (folder / "pgm-named.png").write_bytes((folder / "CAM.PGM").read_bytes())
    (folder / "trunc.png").write_bytes(photo[:len(photo) // 2])
    cam = (folder / "CAM.PGM").read_bytes()
    (folder / "trunc.pgm").write_bytes(cam[:len(cam) - 100])
    # A header promising a 32768 x 32768 image, and nothing after it.
    (folder / "huge.pgm").write_bytes(b"P5\n32768 32768\n255\n")
    # An RGB picture and a template larger than the 40x30 image.
    subprocess.run([DERIVI, "orientation", "sample", "rgb.png"], cwd=folder, check=True,
                   capture_output=True)
    subprocess.run([DERIVI, "pyramid", "sample", "pyr", "--levels", "1"], cwd=folder,
                   check=True, capture_output=True)
    shutil.copy(folder / "pyr" / "level1.png", folder / "half.png")
    shutil.rmtree(folder / "pyr")


@pytest.fixture(scope="session")
def fixtures(tmp_path_factory):
    folder = tmp_path_factory.mktemp("fixtures")
    build_fixtures(folder)
    return folder


@pytest.fixture
def work(fixtures, tmp_path):
    for f in fixtures.iterdir():
        shutil.copy(f, tmp_path / f.name)
    return tmp_path


def snapshot(folder):
    files = {}
    for path in folder.rglob("*"):
        rel = str(path.relative_to(folder))
        if path.is_symlink():
            files[rel] = ("link", os.readlink(path),
                          path.read_bytes() if path.exists() else None)
        elif path.is_file():
            files[rel] = ("file", path.read_bytes())
    return files


def run(folder, args, code=0, expect=None, writes=()):
    """Runs derivi ARGS in `folder`; `writes` are the files it may create or change."""
    if isinstance(args, str):
        args = shlex.split(args)
    before = snapshot(folder)
    r = subprocess.run([DERIVI, *args], cwd=folder, capture_output=True, text=True,
                       timeout=300)
    after = snapshot(folder)
    text = r.stdout + r.stderr
    what = "derivi " + " ".join(args)
    assert r.returncode == code, f"{what} exited {r.returncode}, not {code}:\n{text}"
    if expect:
        assert re.search(expect, text), f"{what}: no /{expect}/ in\n{text}"
    assert not [p for p in after if ".derivi-" in p], f"{what} left a temporary file"
    if code != 0:
        assert after == before, f"{what} failed but changed {set(after) ^ set(before) or 'files'}"
    else:
        changed = {p for p in set(before) | set(after) if before.get(p) != after.get(p)}
        assert changed <= set(writes), f"{what} changed {changed - set(writes)}"
        missing = [w for w in writes if w not in after]
        assert not missing, f"{what} did not write {missing}"
    return r


# Setups some cases need beyond the fixture files.

def symlink_to_photo(folder):
    os.symlink("photo.png", folder / "link.png")


def hard_link_to_photo(folder):
    os.link(folder / "photo.png", folder / "hard.png")


def existing_out(folder):
    (folder / "out.png").write_bytes(b"an earlier result")
    (folder / "out.pgm").write_bytes(b"an earlier result")


def existing_derived(folder):
    (folder / "photo.sobel.png").write_bytes(b"made by hand")
    (folder / "sample.erode.png").write_bytes(b"made by hand")
    (folder / "photo.pyramid").mkdir()


def level_folder(folder):
    (folder / "lv").mkdir()
    shutil.copy(folder / "photo.png", folder / "lv" / "level0.png")


def link_to_other(folder):
    (folder / "target.png").write_bytes(b"replaced through the link")
    os.symlink("target.png", folder / "out-link.png")


def folder_named_png(folder):
    (folder / "d.png").mkdir()


SETUPS = {f.__name__: f for f in (symlink_to_photo, hard_link_to_photo, existing_out,
                                  existing_derived, level_folder, link_to_other,
                                  folder_named_png)}


def case(args, code=0, expect=None, writes=(), setup=None, id=None):
    return pytest.param(args, code, expect, list(writes), setup, id=id or args)


SINGLE = ["sobel", "laplace", "boxsum", "scharr", "canny", "corners", "erode", "dilate", "open",
          "close", "distance", "orientation"]

CASES = [
    # A lone argument is an input; the output's name derives from it.
    *[case(f"{c} photo.png", expect=f"wrote photo.{c}.png", writes=[f"photo.{c}.png"])
      for c in SINGLE],
    case("absdiff photo.png", expect="wrote photo.absdiff.png", writes=["photo.absdiff.png"]),
    case("match photo.png", expect="wrote photo.match.png", writes=["photo.match.png"]),
    case("fill photo.png --seed 10,10 --value 255", writes=["photo.fill.png"]),
    case("pyramid photo.png --levels 1", writes=["photo.pyramid/level0.png",
                                                 "photo.pyramid/level1.png",
                                                 "photo.pyramid/pyramid.png"]),
    case("accumulate photo.png photo.png", writes=["photo.accumulate.png"]),
    case("motion photo.png photo.png", writes=["photo.motion.png"]),
    case("sobel photo.png --stream", writes=["photo.sobel.png"]),
    case("erode photo.png --stream", writes=["photo.erode.png"]),
    case("sobel CAM.PGM", writes=["CAM.sobel.png"]),
    case("stats photo.png", expect=r"image +photo\.png \(512x512, grey\)"),
    # No argument at all: the sample, with the output named after it.
    *[case(c, expect=f"wrote sample.{c}.png", writes=[f"sample.{c}.png"], id=f"{c} (none)")
      for c in ("sobel", "erode", "absdiff", "match", "accumulate", "motion", "orientation")],
    case("pyramid", writes=["sample.pyramid/level0.png", "sample.pyramid/level1.png",
                            "sample.pyramid/level2.png", "sample.pyramid/level3.png",
                            "sample.pyramid/level4.png", "sample.pyramid/pyramid.png"],
         id="pyramid (none)"),
    case("stats", expect=r"image +sample \(512x512, grey\)", id="stats (none)"),
    case("profile", expect=r"^sample,value\n0,", id="profile (none)"),
    case("norm", expect=r"ruxiNorm_L2_8u_C1MR: [1-9]", id="norm (none)"),
    # A derived name never replaces a file.
    case("sobel photo.png", 1, "photo.sobel.png exists already", setup="existing_derived",
         id="derived exists"),
    case("erode", 1, "sample.erode.png exists already", setup="existing_derived",
         id="derived exists (none)"),
    case("pyramid photo.png", 1, "photo.pyramid exists already", setup="existing_derived",
         id="derived folder exists"),
    # An output is never an input, by whatever name.
    case("erode photo.png photo.png", 2, "the output photo.png is also an input"),
    case("erode photo.png photo.png --stream", 2, "also an input"),
    case("sobel photo.png photo.png --stream", 2, "also an input"),
    case("erode photo.png ./photo.png", 2, "is the input photo.png under another name"),
    case("erode photo.png link.png", 2, "link.png is the input photo.png",
         setup="symlink_to_photo"),
    case("sobel photo.png link.png --stream", 2, "under another name", setup="symlink_to_photo"),
    case("erode photo.png hard.png --stream", 2, "under another name",
         setup="hard_link_to_photo"),
    case("sobel photo.png out.png --raw photo.png", 2, "the output photo.png is also an input"),
    case("sobel photo.png out.png --raw out.png", 2, "written to the same file"),
    case("corners photo.png out.png --map link.png", 2, "under another name",
         setup="symlink_to_photo"),
    case("absdiff photo.png half.png half.png", 2, "also an input"),
    case("match photo.png half.png --template half.png", 2, "also an input"),
    case("accumulate photo.png half.png --out half.png", 2, "also an input"),
    case("motion photo.png link.png --out photo.png", 2, "also an input",
         setup="symlink_to_photo"),
    case("stats photo.png --mask link.png", expect="mask link.png", setup="symlink_to_photo"),
    case("pyramid lv/level0.png lv --levels 1", 2, "lv/level0.png is also an input",
         setup="level_folder"),
    case("erode photo.png out-link.png", writes=["out-link.png", "target.png"],
         setup="link_to_other", id="output through a link"),
    # A failure leaves an existing output as it was and no partial file.
    case("sobel trunc.png out.png", 1, r"trunc\.png: the file ends early, at row \d+ of 512",
         setup="existing_out"),
    case("sobel trunc.png out.png --stream --raw r.raw", 1, "the file ends early",
         setup="existing_out"),
    case("erode trunc.png out.png --stream", 1, "the file ends early", setup="existing_out"),
    case("erode trunc.pgm out.pgm", 1, r"ends early, at row \d+ of 30", setup="existing_out"),
    case("laplace trunc.pgm out.pgm --stream", 1, "ends early", setup="existing_out"),
    case("stats huge.pgm", 1, r"huge\.pgm: the file ends early, at row 0 of 32768"),
    case("dilate trunc.pgm out.png --stream --strip 1", 1, "ends early", setup="existing_out"),
    case("erode missing.png out.png", 1, "missing.png: cannot open", setup="existing_out"),
    case("erode notes.png out.png", 1, "not a PNG, PGM or PPM file", setup="existing_out"),
    case("stats empty.png", 1, "the file is empty"),
    case("stats d.png", 1, "d.png: a folder, not an image", setup="folder_named_png"),
    case("stats ascii.pgm", 1, "a P2 file; derivi reads binary PGM"),
    case("stats above.pgm", 1, "a sample of 16 in row 0 is above the maxval 15"),
    case("erode interlaced.png out.png --stream", 1, "interlaced PNG cannot be read row by row",
         setup="existing_out"),
    case("match CAM.PGM out.png --template photo.png", 1,
         r"template photo\.png \(512x512\) is larger than the image CAM\.PGM \(40x30\) "
         r"\(ruxStatusBadSize, -6\)", setup="existing_out"),
    case("absdiff photo.png half.png out.png", 1, "is 512x512 but B half.png is 256x256",
         setup="existing_out"),
    # Extensions in any case; the format comes from the first bytes.
    case("erode CAM.PGM OUT.PNG", writes=["OUT.PNG"]),
    case("erode photo.png OUT.PGM --stream", writes=["OUT.PGM"]),
    case("stats png-named.pgm", expect=r"\(512x512, grey\)"),
    case("stats pgm-named.png", expect=r"\(40x30, grey\)"),
    case("erode photo.png out.jpg", 2, "the output out.jpg must end in .png, .pgm or .ppm"),
    case("corners photo.png c.png --map map.tif", 2, "--map map.tif: an image must end in"),
    case("erode photo.png d.png", 2, "the output d.png is a folder", setup="folder_named_png"),
    case("erode photo.png nowhere/e.png", 2, "there is no folder nowhere"),
    # Errors name what the user typed.
    case("erode sample e.png --size 0x3", 2, "--size 0x3: width and height must be at least 1"),
    case("erode sample e.png --size 3", 2, "--size takes WIDTHxHEIGHT, e.g. 5x5, not '3'"),
    case("dilate sample e.png --anchor 5,5", 2, "--anchor 5,5 is outside the 3x3 element"),
    case("erode sample e.png --shape disc", 2, "--shape must be rect, cross or ellipse"),
    case("fill sample f.png --seed 600,10 --value 1", 2,
         r"--seed 600,10 is outside the 512x512 image \(ruxStatusOutOfRange, -11\)"),
    case("fill sample f.png --seed 1 --value 3", 2, "--seed takes X,Y"),
    case("fill sample f.png --value 3", 2, "--seed X,Y is required"),
    case("fill sample f.png --seed 1,1 --value 256", 2, "--value must be 0 to 255, not 256"),
    case("fill sample f.png --seed 1,1 --value 9 --range 200,100", 2, "--range 200,100"),
    case("sobel sample s.png --ksize 4", 2, "--ksize must be 3, 5 or 7, not 4"),
    case("sobel sample s.png --dx 3", 2, "--dx must be 0 to 2, not 3"),
    case("sobel sample s.png --strip 0", 2, "--strip must be 1 to"),
    case("sobel --bogus", 2, "unknown option --bogus"),
    case("sobel -x", 2, "unknown option -x"),
    case("sobel --ksize", 2, r"--ksize needs a value \(K\)"),
    case("sobel --ksize 3 --ksize=5", 2, "--ksize is given twice"),
    case("sobel --stream=yes", 2, "--stream takes no value"),
    case("sobel a.png b.png c.png", 2, r"too many arguments \(3\)"),
    case("canny sample c.png --low 10 --high 5", 2, "--high 5 is below --low 10"),
    case("canny sample c.png --low abc", 2, "--low takes a number, not 'abc'"),
    case("corners sample c.png --block 4", 2, "--block must be 3, 5 or 7, not 4"),
    case("profile sample --from 512,0", 2,
         r"--from 512,0 is outside the 512x512 image \(ruxStatusError, -2\)"),
    case("profile sample --to 3,-1", 2, "--to 3,-1 is outside"),
    case("distance sample x.png --mask 5x5 --metric chessboard", 2, "5x5 has only"),
    case("stats photo.png --coi 2", 2, "--coi 2 needs an RGB image"),
    case("norm photo.png --relative", 2, "--relative needs two images"),
    case("accumulate photo.png --alpha 2", 2, "--alpha must be above 0 and at most 1, not 2"),
    case("motion photo.png", 2, "motion needs at least two frames"),
    case("pyramid sample p --levels 0", 2, "--levels must be 1 to 16, not 0"),
    case("match sample m.png --measure nope", 2, "--measure must be sqdiff, "),
    case("scharr sample s.png --flip", 2, "--flip goes with --dy"),
    case("info extra", 2, r"too many arguments \(1\)"),
    case("no-such-command", 2, "unknown command 'no-such-command'"),
    case("help no-such-command", 2, "no command named 'no-such-command'"),
    case("", 2, "usage: derivi COMMAND", id="(nothing)"),
]


@pytest.mark.parametrize("args, code, expect, writes, setup", CASES)
def test_case(work, args, code, expect, writes, setup):
    if setup:
        SETUPS[setup](work)
    run(work, args, code, expect, writes)


@pytest.mark.parametrize("command", COMMANDS)
def test_help(work, command):
    r = run(work, [command, "--help"], expect=f"^usage: derivi {command}")
    assert run(work, [command, "-h"]).stdout == r.stdout
    assert run(work, ["help", command]).stdout == r.stdout
    # Help wins over everything else on the line, and runs nothing.
    assert run(work, [command, "photo.png", "--bogus", "-h"]).stdout == r.stdout
    text = r.stdout
    assert "\nexample:\n  derivi " + command in text
    usage = text.splitlines()[0]
    options = text.split("\noptions:\n")[1].split("\nexample:")[0]
    entries = re.split(r"\n(?=  -)", options.strip("\n"))
    assert entries[-1].split()[:2] == ["-h,", "--help"]
    for entry in entries[:-1]:
        flag = entry.split()[0]
        assert "default" in entry or f"{flag} " in usage, f"{command} {flag}: no default"
    # The example runs as written, given the files it names.
    for name in ("before.png", "after.png", "region.png", "frame1.png", "frame2.png",
                 "frame3.png", "big.png", "photo-mask.png"):
        shutil.copy(work / "photo.png", work / name)
    shutil.copy(work / "half.png", work / "face.png")
    example = text.split("\nexample:\n  ")[1].splitlines()[0]
    r = subprocess.run(shlex.quote(DERIVI) + example[len("derivi"):], shell=True, cwd=work,
                       capture_output=True, text=True, timeout=300)
    assert r.returncode == 0, f"{example}: {r.stdout}{r.stderr}"


def test_overview_lists_every_command(work):
    r = run(work, ["help"])
    listed = re.findall(r"^  (\S+) ", r.stdout, re.M)
    assert sorted(listed) == COMMANDS
    assert "Exit status: 0 success, 1" in r.stdout
    assert run(work, [], 2).stderr == r.stdout


def profile_values(folder, image, width, *extra):
    r = run(folder, ["profile", image, "--from", "0,0", "--to", f"{width - 1},0", *extra])
    rows = [line.split(",")[1:] for line in r.stdout.splitlines()[1:]]
    return [tuple(int(v) for v in row) for row in rows], r.stderr


@pytest.mark.parametrize("image, width, expected, note", [
    ("g16.png", len(WORDS), [(rounded(v, 65535),) for v in WORDS],
     r"16-bit samples scaled to 8 bits as round\(v \* 255 / 65535\)$"),
    ("ga.png", len(GREY_ROW), [(v,) for v in GREY_ROW], "alpha dropped"),
    ("ga16.png", len(WORDS), [(rounded(v, 65535),) for v in WORDS],
     "16-bit samples .*, alpha dropped"),
    ("rgba.png", 4, [(100, 150, 200)] * 4, "alpha dropped$"),
    ("rgba16.png", len(WORDS), [(rounded(v, 65535), rounded(65535 - v, 65535), 128)
                                for v in WORDS], "16-bit samples .*, alpha dropped"),
    ("palette.png", 6, [[(0, 0, 0), (255, 0, 0), (10, 20, 30), (40, 50, 60)][i % 4]
                        for i in range(6)],
     "palette expanded to RGB, palette transparency dropped"),
    ("grey2.png", 4, [(0,), (85,), (170,), (255,)], r"2-bit grey scaled to 8 bits as v \* 255 / 3"),
    ("gamma.png", len(GREY_ROW), [(v,) for v in GREY_ROW], None),
    ("keyed.png", len(GREY_ROW), [(v,) for v in GREY_ROW], "transparent colour ignored"),
    ("p15.pgm", 16, [(rounded(v, 15),) for v in range(16)],
     r"samples scaled from maxval 15 to 255 as round\(v \* 255 / 15\)"),
    ("p7.ppm", 2, [(0, 36, 73), (109, 146, 255)], "maxval 7"),
    ("p300.pgm", 4, [(0,), (1,), (128,), (255,)], "maxval 300"),
    ("p16.pgm", len(WORDS), [(rounded(v, 65535),) for v in WORDS], "maxval 65535"),
    ("CAM.PGM", 40, [(x * 5,) for x in range(40)], None),
    ("tight.pgm", 4, [(0,), (85,), (170,), (255,)], None),
])
def test_input_is_exact(work, image, width, expected, note):
    values, stderr = profile_values(work, image, width)
    assert values == expected
    if note:
        assert re.search(f"derivi profile: {re.escape(image)} read with conversion: .*{note}",
                         stderr), stderr
    else:
        assert stderr == ""


def test_sixteen_bit_statistics(work):
    # 32896 everywhere is 128 exactly: no gamma on the way.
    r = run(work, "stats flat16.png", expect=r"mean +128\.0000\n")
    assert "16-bit samples" in r.stderr
    r = run(work, "stats rgba.png", expect=r"image +rgba\.png \(4x1, RGB\)")
    means = re.findall(r"mean +([\d.]+)", r.stdout)
    assert means == ["100.0000", "150.0000", "200.0000"]


def test_interlaced_reads_like_plain(work):
    (work / "plain.png").write_bytes(png_bytes(
        [[((7 * x + 13 * y) % 256,) for x in range(13)] for y in range(11)], 0, 8))
    run(work, "erode interlaced.png a.pgm --size 3x5", writes=["a.pgm"])
    run(work, "erode plain.png b.pgm --size 3x5", writes=["b.pgm"])
    assert (work / "a.pgm").read_bytes() == (work / "b.pgm").read_bytes()


def test_streamed_conversions_match_whole(work):
    for image in ("ga16.png", "palette.png", "p15.pgm", "rgba16.png"):
        run(work, ["erode", image, "w.ppm"], writes=["w.ppm"])
        r = run(work, ["erode", image, "s.ppm", "--stream"], expect="read with conversion",
                writes=["s.ppm"])
        assert r.stderr.count("read with conversion") == 1
        assert (work / "w.ppm").read_bytes() == (work / "s.ppm").read_bytes()
    # Two passes over the file, one note.
    r = run(work, "sobel rgb.png s.png --stream", writes=["s.png"])
    assert r.stderr.count("RGB turned grey (BT.601 luma)") == 1


def test_outputs_are_whole_files(work):
    run(work, "erode CAM.PGM OUT.PNG", writes=["OUT.PNG"])
    assert (work / "OUT.PNG").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    run(work, "erode CAM.PGM out.Pgm", writes=["out.Pgm"])
    assert (work / "out.Pgm").read_bytes()[:2] == b"P5"
    # Replacing a file keeps its permissions; a link keeps pointing where it did.
    (work / "out.png").write_bytes(b"old")
    os.chmod(work / "out.png", 0o640)
    run(work, "erode CAM.PGM out.png", writes=["out.png"])
    assert (work / "out.png").stat().st_mode & 0o777 == 0o640
    link_to_other(work)
    run(work, "erode CAM.PGM out-link.png", writes=["out-link.png", "target.png"])
    assert (work / "out-link.png").is_symlink()
    assert (work / "target.png").read_bytes()[:4] == b"\x89PNG"


def test_interrupted_stream_leaves_no_file(work):
    # The input is a pipe that stops in the middle of the image: derivi has
    # its temporary output open when it is stopped.
    os.mkfifo(work / "pipe.png")
    (work / "out.png").write_bytes(b"an earlier result")
    before = snapshot(work)
    proc = subprocess.Popen([DERIVI, "erode", "pipe.png", "out.png", "--stream", "--strip", "1"],
                            cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    photo = (work / "photo.png").read_bytes()
    with open(work / "pipe.png", "wb") as pipe:
        pipe.write(photo[:len(photo) // 2])
        pipe.flush()
        started = False
        for _ in range(600):
            started = any(".derivi-" in p.name for p in work.iterdir())
            if started:
                break
            try:
                proc.wait(timeout=0.05)
                break
            except subprocess.TimeoutExpired:
                pass
        assert started and proc.poll() is None, proc.communicate()
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=60)
    assert proc.returncode == -signal.SIGTERM
    assert snapshot(work) == before


def test_progress_only_on_a_terminal(work):
    script = shutil.which("script")
    if not script:
        pytest.skip("no script(1) to give derivi a terminal")
    run(work, "pyramid sample big --up --levels 1", writes=[
        "big/level0.png", "big/level1.png", "big/pyramid.png"])
    command = f"{shlex.quote(DERIVI)} sobel big/level1.png t.png --stream --strip 512"
    r = subprocess.run([script, "-qec", command, "/dev/null"], cwd=work, capture_output=True,
                       text=True, timeout=300)
    assert r.returncode == 0, r.stdout
    assert re.search(r"sobel: pass 2 of 2, \d+ of 1024 rows", r.stdout), r.stdout
    r = run(work, "sobel big/level1.png t.png --stream", writes=["t.png"])
    assert "rows" not in r.stderr


# What the commands compute, checked end to end.

def test_absdiff(work):
    run(work, "absdiff sample sample same.pgm", writes=["same.pgm"])
    data = (work / "same.pgm").read_bytes()
    assert data.startswith(b"P5\n512 512\n255\n") and set(data[15:]) == {0}
    assert len(data) == 15 + 512 * 512
    # Without B, B is A moved 3 pixels: the same as naming it twice with --shift 3.
    run(work, "absdiff CAM.PGM", expect="B moved 3 pixels", writes=["CAM.absdiff.png"])
    run(work, "absdiff CAM.PGM CAM.PGM b.png --shift 3", writes=["b.png"])
    assert (work / "CAM.absdiff.png").read_bytes() == (work / "b.png").read_bytes()
    # CAM.PGM grows by 5 per column: |A - B| is 15 past the repeated first column.
    r = run(work, "profile b.png --from 0,29 --to 39,29")
    assert [int(line.split(",")[1]) for line in r.stdout.split()[1:]] == [0, 5, 10] + [15] * 37


def test_match_finds_its_cut(work):
    run(work, "match sample m.png", expect=r"cut at \(296, 168\)[\s\S]*best +\(296, 168\)",
        writes=["m.png"])
    run(work, "match sample self.pgm --template sample --measure sqdiff",
        expect=r"\(1x1\)[\s\S]*score 0",
        writes=["self.pgm"])


def test_pyramid_levels(work):
    r = run(work, "pyramid sample down --levels 2",
            writes=[f"down/{f}" for f in ("level0.png", "level1.png", "level2.png",
                                          "pyramid.png")])
    assert re.search(r"level2\.png \(128x128\)[\s\S]*pyramid\.png \(896x512\)", r.stdout)
    run(work, "pyramid rgb.png up --up --levels 1",
        writes=["up/level0.png", "up/level1.png", "up/pyramid.png"], expect=r"\(1024x1024\)")


def test_strips_give_the_whole_image(work):
    run(work, "erode sample e1.pgm", writes=["e1.pgm"])
    run(work, "erode sample e7.pgm --strip 7", writes=["e7.pgm"])
    assert (work / "e1.pgm").read_bytes() == (work / "e7.pgm").read_bytes()
    run(work, "sobel sample s1.png --raw s1.raw", writes=["s1.png", "s1.raw"])
    run(work, "sobel sample s16.png --strip 16 --raw s16.raw", writes=["s16.png", "s16.raw"])
    assert (work / "s1.raw").read_bytes() == (work / "s16.raw").read_bytes()
    assert len((work / "s1.raw").read_bytes()) == 512 * 512 * 2
    # Strips shorter than the kernel reaches still give the whole image.
    run(work, "sobel sample k7.png --ksize 7 --raw k7.raw", writes=["k7.png", "k7.raw"])
    run(work, "sobel sample k7s.png --ksize 7 --strip 1 --raw k7s.raw",
        writes=["k7s.png", "k7s.raw"])
    assert (work / "k7.raw").read_bytes() == (work / "k7s.raw").read_bytes()


def test_outputs_that_are_not_files_are_written_into(work):
    # A pipe named as an output stays a pipe: the raw values go through it
    # instead of a file being renamed over it.
    run(work, "sobel sample s.png --raw s.raw", writes=["s.png", "s.raw"])
    os.mkfifo(work / "pipe.raw")
    with tempfile.TemporaryFile() as captured:
        reader = subprocess.Popen(["cat", str(work / "pipe.raw")], stdout=captured)
        run(work, "sobel sample t.png --raw pipe.raw", writes=["t.png"])
        assert reader.wait(timeout=60) == 0
        captured.seek(0)
        assert captured.read() == (work / "s.raw").read_bytes()
    assert stat.S_ISFIFO(os.stat(work / "pipe.raw").st_mode)
    run(work, "sobel sample u.png --raw /dev/null", writes=["u.png"])
    assert stat.S_ISCHR(os.stat("/dev/null").st_mode)


def test_a_failed_write_replaces_no_output(work):
    # A file size limit between the sizes of the two outputs (1213 and 2400
    # bytes) makes the raw values fail when they are written out, after the
    # image is complete: neither output is replaced, as when a disk fills.
    (work / "s.pgm").write_bytes(b"an earlier image")
    (work / "s.raw").write_bytes(b"earlier values")
    before = snapshot(work)

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))

    r = subprocess.run([DERIVI, "sobel", "CAM.PGM", "s.pgm", "--raw", "s.raw"], cwd=work,
                       capture_output=True, text=True, preexec_fn=limited, timeout=300)
    assert r.returncode == 1, r.stdout + r.stderr
    assert "cannot write s.raw: File too large" in r.stderr
    assert snapshot(work) == before


STREAMED = ["sobel --dx 1 --dy 1 --ksize 5", "laplace --ksize 7", "boxsum --ksize 3",
            "erode --shape ellipse --size 7x5 --anchor 1,3", "dilate --size 3x9 --anchor 2,1"]


@pytest.mark.parametrize("image", ["photo.png", "rgb.png"])
@pytest.mark.parametrize("block", [[], ["--strip", "1"]], ids=["default blocks", "1-row blocks"])
@pytest.mark.parametrize("command", STREAMED)
def test_stream_gives_the_whole_image(work, command, block, image):
    args = shlex.split(command)
    raw = args[0] in ("sobel", "laplace", "boxsum")
    whole = run(work, [*args, image, "whole.ppm", *(["--raw", "whole.raw"] if raw else [])],
                writes=["whole.ppm", "whole.raw"] if raw else ["whole.ppm"])
    stream = run(work, [*args, image, "stream.ppm", "--stream", *block,
                        *(["--raw", "stream.raw"] if raw else [])],
                 writes=["stream.ppm", "stream.raw"] if raw else ["stream.ppm"])
    assert stream.stdout == whole.stdout.replace("whole", "stream")
    assert (work / "whole.ppm").read_bytes() == (work / "stream.ppm").read_bytes()
    if raw:
        assert (work / "whole.raw").read_bytes() == (work / "stream.raw").read_bytes()


def test_statistics_and_accumulators(work):
    sample = run(work, "stats sample").stdout.split("\n", 1)[1]
    assert re.search(r"std dev +[0-9.]+\nminimum +\d+ at \(\d+, \d+\)", sample)
    run(work, "accumulate sample sample --out still.pgm", expect="mean of 2 frames",
        writes=["still.pgm"])
    assert run(work, "stats still.pgm").stdout.split("\n", 1)[1] == sample
    run(work, "accumulate sample photo.png --alpha 0.25 --out faded.pgm",
        expect="running average of 2 frames", writes=["faded.pgm"])
    run(work, "stats still.pgm --mask sample", expect="mask sample")


def test_norms(work):
    run(work, "norm sample --type inf", expect=r"ruxiNorm_Inf_8u_C1MR: 255\n")
    run(work, "norm photo.png sample --relative", expect=r"ruxiNormRel_L2_8u_C1MR: 0\n")
    run(work, "norm rgb.png --coi 2 --type l1", expect=r"ruxiNorm_L1_8u_C3CMR: [1-9]")


def test_features_and_fills(work):
    run(work, "canny sample c.png", expect=r"wrote c\.png \(512x512\)\n[1-9]\d* edge pixels",
        writes=["c.png"])
    run(work, "corners sample k.png --top 20 --map kmap.png", expect="20 corners",
        writes=["k.png", "kmap.png"])
    run(work, "fill sample f.png --seed 10,10 --value 255 --connectivity 8 --range 3,3",
        expect=r"area [1-9]\d* value 255 rect x 0 y 0 width 512", writes=["f.png"])
    run(work, "fill f.png f2.png --seed 10,10 --value 255", expect="nothing filled",
        writes=["f2.png"])
    run(work, "distance sample d.png --threshold 60 --mask 5x5",
        expect=r"wrote d\.png \(512x512\)\n5x5 euclid", writes=["d.png"])


def test_info(work):
    run(work, "info", expect=r"v2\.0 gold SP1[\s\S]*dispatch")
