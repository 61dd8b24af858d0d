"""Hostile FITS headers through the module: each is refused with an exception that leaves the
interpreter running, or read as the command reads it; the HDU chosen by hdu= is astropy's."""
import random
import re

import numpy as np
import pytest
from astropy.io import fits

import korvalumetrika as kv


def card(text: bytes) -> bytes:
    return text[:80].ljust(80, b" ")


def value_card(keyword: str, value: str) -> bytes:
    return card(keyword.ljust(8).encode() + b"= " + value.rjust(20).encode())


def header_blocks(cards: list[bytes]) -> bytes:
    text = b"".join(cards) + card(b"END")
    return text + b" " * (-len(text) % 2880)


def frame_cards() -> list[bytes]:
    """A solar frame of 32 x 32 reals with helioprojective coordinates, the disk 12 pixels wide."""
    return [value_card("SIMPLE", "T"), value_card("BITPIX", "-32"), value_card("NAXIS", "2"),
            value_card("NAXIS1", "32"), value_card("NAXIS2", "32"), card(b"CTYPE1  = 'HPLN-TAN'"),
            card(b"CTYPE2  = 'HPLT-TAN'"), card(b"CUNIT1  = 'arcsec'"), card(b"CUNIT2  = 'arcsec'"),
            value_card("CDELT1", "2.0"), value_card("CDELT2", "2.0"), value_card("CRPIX1", "16.5"),
            value_card("CRPIX2", "16.5"), value_card("CRVAL1", "0.0"), value_card("CRVAL2", "0.0"),
            value_card("RSUN_OBS", "24.0"), value_card("DSUN_OBS", "1.496E11"), card(b"TELESCOP= 'SYNTH'")]


def frame_data() -> bytes:
    y, x = np.mgrid[0:32, 0:32]
    distance = np.hypot(x - 15.5, y - 15.5)
    data = np.where(distance < 12, 1000.0 * (1 - 0.5 * distance / 12), np.nan).astype(">f4")
    data[14:18, 14:18] = 200
    raw = data.tobytes()
    return raw + b"\0" * (-len(raw) % 2880)


def write(path, cards: list[bytes]) -> None:
    path.write_bytes(header_blocks(cards) + frame_data())


COUNT = {"relative": [(0, 0.65), (0.65, 0.9)], "region_arcsec": (-20, -20, 20, 20), "rasters": (4, 2)}


def with_card(cards: list[bytes], at: int, new: bytes) -> list[bytes]:
    cards = list(cards)
    cards[at:at + 1] = [card(new)]
    return cards


def with_axes(cards: list[bytes], axes: int, sized: bool) -> list[bytes]:
    cards = list(cards)
    cards[2] = value_card("NAXIS", str(axes))
    if sized:
        cards[5:5] = [value_card(f"NAXIS{axis}", "1") for axis in range(3, axes + 1)]
    return cards


FF = b"\xff" * 70
CASES = [
    ("comment_ff", lambda c: c + [card(b"COMMENT " + FF)], None),
    ("history_80", lambda c: c + [card(b"HISTORY " + b"\x80" * 70)], None),
    ("object_ff", lambda c: c + [card(b"OBJECT  = '" + FF + b"'")], "card 19 (OBJECT) holds a byte that is not printable"),
    ("naxis20", lambda c: with_axes(c, 20, True), None),
    ("naxis20_unsized", lambda c: with_axes(c, 20, False), "no NAXIS3 as card 6"),
    ("naxis1000", lambda c: with_axes(c, 1000, True), "NAXIS = 1000 is not 0 to 999"),
    ("bscale", lambda c: c + [value_card("BSCALE", "1E300")], "beyond the range of 64-bit reals"),
    # A card astropy refuses to read a value from, which the program reads beside.
    ("unquoted_date", lambda c: c + [card(b"DATE-OBS= 2014-01-01T00:00:00")], None),
]


@pytest.mark.parametrize("name,mutate,refusal", CASES, ids=[case[0] for case in CASES])
def test_hostile_headers_are_refused_or_read_as_the_command_reads_them(tmp_path, name, mutate, refusal):
    clean, hostile = tmp_path / "clean.fits", tmp_path / f"{name}.fits"
    write(clean, frame_cards())
    write(hostile, mutate(frame_cards()))
    if refusal is not None:
        for attempt in (lambda: kv.read(hostile), lambda: kv.count(hostile, **COUNT)):
            with pytest.raises(OSError, match=re.escape(refusal)):
                attempt()
        return
    pixels, header = kv.read(hostile)
    assert np.array_equal(pixels, kv.read(clean).pixels, equal_nan=True)
    assert header["TELESCOP"] == "SYNTH" and header["CDELT1"] == 2.0
    measured = [m.rows for m in kv.count(hostile, **COUNT)]
    expected = [m.rows for m in kv.count(clean, **COUNT)]
    for ours, theirs in zip(measured, expected, strict=True):
        assert [{**row, "image": None} for row in ours] == [{**row, "image": None} for row in theirs]


def test_random_header_mutations_raise_or_read_and_leave_the_interpreter_running(tmp_path):
    generator = random.Random(20270103)
    path = tmp_path / "frame.fits"
    outcomes = {"read": 0, "refused": 0}
    for _ in range(300):
        cards = frame_cards()
        kind = generator.randrange(4)
        if kind == 0:
            cards = with_card(cards, generator.randrange(len(cards) + 1), bytes(generator.randrange(256) for _ in range(80)))
        elif kind == 1:
            keyword = generator.choice([b"COMMENT ", b"CTYPE1  = ", b"CDELT2  = ", b"RSUN_OBS= ", b"BZERO   = ", b"CONTINUE"])
            junk = bytes(generator.randrange(32, 127) for _ in range(generator.randrange(72)))
            cards = with_card(cards, generator.randrange(5, len(cards)), keyword + junk)
        elif kind == 2:
            cards = with_axes(cards, generator.randrange(1000), generator.random() < 0.5)
        else:
            cards = with_card(cards, generator.randrange(len(cards)), value_card("NAXIS2", str(generator.randrange(-3, 40))))
        write(path, cards)
        try:
            kv.read(path)
            kv.count(path, **COUNT)
            outcomes["read"] += 1
        except (OSError, ValueError):
            outcomes["refused"] += 1
    assert outcomes["read"] > 0 and outcomes["refused"] > 0


def test_hdu_chooses_the_hdu_astropy_reads(tmp_path):
    path = tmp_path / "hdus.fits"
    y, x = np.mgrid[0:9, 0:13]
    mask = ((x - 6) ** 2 + (y - 3) ** 2 < 10).astype(np.uint8)
    cont = (1000 + 37 * x - 11 * y).astype(np.float32)
    fits.HDUList([fits.PrimaryHDU(), fits.ImageHDU(mask, name="MASK"), fits.ImageHDU(cont, name="CONT")]).writeto(path)
    for hdu in (None, 1, "MASK", 2, "cont"):
        expected = fits.getdata(path) if hdu is None else fits.getdata(path, hdu)
        pixels, header = kv.read(path, hdu=hdu)
        assert np.array_equal(pixels, expected[::-1])
        assert header["EXTNAME"] == ("CONT" if hdu in (2, "cont") else "MASK")
    rows = kv.count(path, hdu="CONT", values=(1300, None)).rows
    assert {(row["hdu"], row["extname"]) for row in rows} == {(2, "CONT")}
    with pytest.raises(OSError, match="HDU 0 is an empty primary HDU"):
        kv.read(path, hdu=0)
    with pytest.raises(OSError, match="no HDU of that EXTNAME"):
        kv.count(path, hdu="LINE")
