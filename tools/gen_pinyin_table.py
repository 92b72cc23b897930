#!/usr/bin/env python3
"""Writes src/common/PinyinTable.inc, the reading table behind MakePinyinCode.

Regenerate (Debian package unicode-data) from the repository root with:

    python3 tools/gen_pinyin_table.py /usr/share/unicode/Unihan_Readings.txt.bz2 --out src/common/PinyinTable.inc

The argument may also be an unpacked Unihan_Readings.txt, a Unihan.zip or a
folder holding one of them. Without --out the table goes to standard output.
The build does not run this script: the table is committed, so building
needs neither Python nor the Unihan files.

Each character gets ONE fixed reading, because a mnemonic code is made
character by character and has no word context. The reading is the first
value of kMandarin, which Unihan gives as the customary reading (the
mainland one first where Taiwan differs). Only where a character has no
kMandarin do we fall back, in this order, to the most frequent kHanyuPinlu
reading, the first kXHC1983 reading and the first kHanyuPinyin reading;
Unihan 15.0 has kMandarin for every GBK character with a reading, but older
Unihan releases shipped by older Debian versions do not.

The result is the toneless syllable, lower case, with u-umlaut written v.
Its set is whatever those readings give; with Unihan 15.0 that is 412
syllables, more than the 405 of the usual syllable charts, because Unihan
also records the readings of interjections and dialect characters (hm, m,
n, fiao, den, nun, rua, kei, shei, ...). They are kept: dropping them would
give those characters no code at all or a made-up one.
"""

import argparse
import bz2
import io
import os
import re
import sys
import unicodedata
import zipfile

READINGS_FILE = "Unihan_Readings.txt"

# Readings we deliberately set against kMandarin's first value. Keep this
# short: every entry is a judgement about how shop names are spoken.
OVERRIDES = {
    # kMandarin puts the adverbial particle "de" first; in the names of
    # goods, customers and places (地板, 地毯, 地址, 某地) it is always dì.
    "\u5730": "di",  # 地
}

FALLBACK_FIELDS = ("kHanyuPinlu", "kXHC1983", "kHanyuPinyin")

LEAD_FIRST, LEAD_LAST = 0x81, 0xFE
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFE
TRAIL_COUNT = TRAIL_LAST - TRAIL_FIRST + 1  # 191, 0x7F included as a gap
NONE = 0xFFFF


def open_readings(path):
    """Text of Unihan_Readings.txt from any of the forms Debian and unicode.org ship."""
    if os.path.isdir(path):
        for name in (READINGS_FILE, READINGS_FILE + ".bz2", "Unihan.zip"):
            candidate = os.path.join(path, name)
            if os.path.exists(candidate):
                return open_readings(candidate)
        sys.exit("no %s(.bz2) or Unihan.zip in %s" % (READINGS_FILE, path))
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            data = archive.read(READINGS_FILE)
        return io.StringIO(data.decode("utf-8"))
    if path.endswith(".bz2"):
        return io.TextIOWrapper(bz2.open(path, "rb"), encoding="utf-8")
    return open(path, encoding="utf-8")


def read_unihan(path):
    """(readings by code point, Unicode version named in the file header)."""
    fields = {}
    version = "unknown"
    with open_readings(path) as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("#"):
                match = re.match(r"#\s*Unicode version:\s*(\S+)", line)
                if match:
                    version = match.group(1)
                continue
            if not line:
                continue
            code, field, value = line.split("\t", 2)
            fields.setdefault(int(code[2:], 16), {})[field] = value
    return fields, version


def toneless(reading):
    """'lǜ' -> 'lv', 'Zhǎng' -> 'zhang', 'ê̄' -> 'e'."""
    decomposed = unicodedata.normalize("NFD", reading.strip().lower())
    # The diaeresis is the only mark that changes the letter; tone marks
    # (and the circumflex of ê, a plain e for a code) are simply dropped.
    decomposed = decomposed.replace("u\u0308", "v")
    syllable = "".join(c for c in decomposed if not unicodedata.combining(c))
    if not re.fullmatch(r"[a-z]{1,6}", syllable):
        raise ValueError("unexpected reading %r" % reading)
    return syllable


def first_reading(field, value):
    if field == "kMandarin":
        return value.split()[0]
    if field == "kHanyuPinlu":
        # "xíng(2943) háng(218)": take the highest count, not the first.
        pairs = re.findall(r"([^\s()]+)\((\d+)\)", value)
        return max(pairs, key=lambda pair: int(pair[1]))[0]
    # kXHC1983 and kHanyuPinyin: "0442.080:háng 1290.030:xíng", or with
    # several readings after one location: "10019.020:tiàn,tiǎn".
    return value.split()[0].split(":", 1)[1].split(",")[0]


def reading_of(char, fields):
    if char in OVERRIDES:
        return OVERRIDES[char]
    for field in ("kMandarin",) + FALLBACK_FIELDS:
        if field in fields:
            return toneless(first_reading(field, fields[field]))
    return None


def gbk_char(lead, trail):
    # Python's gbk codec and glibc's GBK (what the program converts with)
    # agree on every double-byte code; that was checked code by code when
    # this script was written. The single-byte 0x80 (euro) never reaches
    # the table.
    try:
        text = bytes((lead, trail)).decode("gbk")
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


def build(unihan):
    by_code = {}
    for lead in range(LEAD_FIRST, LEAD_LAST + 1):
        for trail in range(TRAIL_FIRST, TRAIL_LAST + 1):
            if trail == 0x7F:
                continue
            char = gbk_char(lead, trail)
            if char is None:
                continue
            fields = unihan.get(ord(char))
            if fields is None:
                continue
            syllable = reading_of(char, fields)
            if syllable is not None:
                by_code[(lead, trail)] = syllable
    syllables = sorted(set(by_code.values()))
    index = {syllable: i for i, syllable in enumerate(syllables)}
    table = [NONE] * ((LEAD_LAST - LEAD_FIRST + 1) * TRAIL_COUNT)
    for (lead, trail), syllable in by_code.items():
        table[(lead - LEAD_FIRST) * TRAIL_COUNT + (trail - TRAIL_FIRST)] = index[syllable]
    return syllables, table, len(by_code)


def write_inc(out, syllables, table, version):
    out.write("// Generated by tools/gen_pinyin_table.py from Unihan %s (Unihan_Readings.txt).\n" % version)
    out.write("// Do not edit: change the script and regenerate (command in its header).\n")
    out.write("// Included once, by Pinyin.cpp, inside its unnamed namespace.\n\n")
    out.write("constexpr int kPinyinSyllableCount = %d;\n" % len(syllables))
    out.write("constexpr const char* kPinyinSyllables[kPinyinSyllableCount] = {\n")
    for start in range(0, len(syllables), 12):
        row = syllables[start:start + 12]
        out.write("    " + " ".join('"%s",' % s for s in row) + "\n")
    out.write("};\n\n")
    out.write("constexpr int kPinyinLeadFirst = 0x%02X;\n" % LEAD_FIRST)
    out.write("constexpr int kPinyinLeadLast = 0x%02X;\n" % LEAD_LAST)
    out.write("constexpr int kPinyinTrailFirst = 0x%02X;\n" % TRAIL_FIRST)
    out.write("constexpr int kPinyinTrailLast = 0x%02X;\n" % TRAIL_LAST)
    out.write("constexpr int kPinyinTrailCount = %d;\n" % TRAIL_COUNT)
    out.write("constexpr std::uint16_t kPinyinNone = 0x%04X;\n\n" % NONE)
    out.write("// Syllable index of GBK code (lead, trail) at\n")
    out.write("// (lead - kPinyinLeadFirst) * kPinyinTrailCount + (trail - kPinyinTrailFirst);\n")
    out.write("// kPinyinNone (%d) where the code has no reading.\n" % NONE)
    out.write("constexpr std::uint16_t kPinyinIndex[%d] = {\n" % len(table))
    for lead in range(LEAD_FIRST, LEAD_LAST + 1):
        out.write("    // 0x%02X\n" % lead)
        base = (lead - LEAD_FIRST) * TRAIL_COUNT
        row = table[base:base + TRAIL_COUNT]
        for start in range(0, TRAIL_COUNT, 24):
            out.write("    " + ",".join(str(v) for v in row[start:start + 24]) + ",\n")
    out.write("};\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("unihan", help="Unihan_Readings.txt(.bz2), Unihan.zip or a folder with one")
    parser.add_argument("--out", help="file to write (default: standard output)")
    args = parser.parse_args()

    unihan, version = read_unihan(args.unihan)
    syllables, table, mapped = build(unihan)
    if args.out:
        # newline="\n" so the file is byte-identical on every system.
        with open(args.out, "w", encoding="utf-8", newline="\n") as out:
            write_inc(out, syllables, table, version)
    else:
        write_inc(sys.stdout, syllables, table, version)
    print("Unihan %s: %d GBK codes with a reading, %d syllables"
          % (version, mapped, len(syllables)), file=sys.stderr)


if __name__ == "__main__":
    main()
