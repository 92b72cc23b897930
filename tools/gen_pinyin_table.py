#!/usr/bin/env python3
"""Writes src/common/PinyinTable.inc, the reading table behind MakePinyinCode.

Regenerate (Debian package unicode-data) from the repository root with:

    python3 tools/gen_pinyin_table.py /usr/share/unicode/Unihan_Readings.txt.bz2 --out src/common/PinyinTable.inc

The argument may also be an unpacked Unihan_Readings.txt, a Unihan.zip or a
folder holding one of them. Without --out the table goes to standard output.
The build does not run this script: the table is committed, so building
needs neither Python nor the Unihan files.

Each character gets ONE fixed reading, because a mnemonic code is made
character by character and has no word context. Readings are written as
toneless syllables, lower case, with u-umlaut written v, and only syllables
of SYLLABLES below (the 405 of standard Mandarin) are used, so that every
code is spelt the way a shop assistant spells pinyin. A character's
reading is, in this order:

 1. its entry in OVERRIDES, a short list of judgements;
 2. the first kMandarin reading that is in SYLLABLES; Unihan puts the
    customary reading first (the mainland one where Taiwan differs), and
    a later one is taken only when the first is an interjection or
    colloquial syllable outside the standard set (剋 kēi kè gives ke);
 3. failing that, the first reading in SYLLABLES among the kHanyuPinlu
    readings (most frequent first), then kXHC1983's, then kHanyuPinyin's:
    the modern frequency count knows best, the 1983 Xinhua dictionary next,
    the big historical dictionary last (谁 shéi gives kHanyuPinlu's shui);
 4. failing that, FALLBACKS, which turns the first reading of the
    character into the nearest standard syllable (嗯 n gives en);
 5. failing that, none: the character counts as unmapped. The script
    names every such character on standard error.

Unihan 15.0 has kMandarin for every GBK character with a reading; older
Unihan releases shipped by older Debian versions do not, which is why
steps 3 and 4 also serve characters without any kMandarin.

The table lists the whole of SYLLABLES, not only the syllables some
character happens to get: a syllable keeps its index whatever Unihan
release the table is made from, and kPinyinSyllableCount is always 405.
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

# The toneless syllables of standard Mandarin, one line per initial (the
# zero initial first, then b p m f d t n l g k h j q x zh ch sh r z c s),
# finals in the order of the pinyin scheme. 405 of them.
#
# Every entry is a pinyin initial (or none) followed by a pinyin final, and
# is the reading of some word of the common language in the mainland
# dictionaries. The judgement calls:
#  - in: the particles and interjections that are ordinary initial-plus-
#    final syllables: o (哦), yo (哟), lo (咯, 囖), ei (诶), me (么), and
#    also eng (鞥), dei (得 "must"), dia (嗲), den (扽), nou (耨), fou (否),
#    miu (谬), diu (丢), lia (俩), nin (您), cen (岑), zen (怎), zei (贼).
#    dei and dia are listed though no character is read so today: 得 and
#    嗲 take their first kMandarin readings, de and die.
#  - out: ê. ASCII has no letter of its own for it, and a code would write
#    it e anyway, so 欸 ê simply reads e.
#  - out: the syllabic nasals m, n, ng, hm and hng (呣, 嗯, 噷, 哼 as a
#    grunt). They have no vowel, fit no final of the scheme, and are
#    written only for interjections.
#  - out: shei, zhei, kei and tei. They are colloquial alternatives the
#    dictionaries give beside a regular reading of the same character
#    (谁 shui, 这 zhe, 剋 ke, 忒 te); codes use the regular one.
#  - out: rua (挼, also ruo), chua (欻, also xu), fiao (覅, a Shanghai
#    word), nun (黁, a dictionary rarity), and the r that kHanyuPinlu
#    counts for the suffix 儿: dialect, onomatopoeia or not a syllable.
# As a check on the count: the readings Unihan records from the 2013
# standard character dictionary (kTGHZ2013) make 408 toneless syllables;
# without m, ng, hng, kei and shei, and with ei and eng, which that
# dictionary gives no character for, they are exactly these 405.
# check_against_standard_dictionary() repeats that check on every run.
SYLLABLES = tuple("""
    a o e ai ei ao ou an en ang eng er
    yi ya yo ye yao you yan yin yang ying yong
    wu wa wo wai wei wan wen wang weng
    yu yue yuan yun
    ba bo bai bei bao ban ben bang beng bi bie biao bian bin bing bu
    pa po pai pei pao pou pan pen pang peng pi pie piao pian pin ping pu
    ma mo me mai mei mao mou man men mang meng mi mie miao miu mian min ming mu
    fa fo fei fou fan fen fang feng fu
    da de dai dei dao dou dan den dang deng dong di dia die diao diu dian ding
    du duo dui duan dun
    ta te tai tao tou tan tang teng tong ti tie tiao tian ting tu tuo tui tuan tun
    na ne nai nei nao nou nan nen nang neng nong ni nie niao niu nian nin niang
    ning nu nuo nuan nv nve
    la lo le lai lei lao lou lan lang leng long li lia lie liao liu lian lin
    liang ling lu luo luan lun lv lve
    ga ge gai gei gao gou gan gen gang geng gong gu gua guo guai gui guan gun guang
    ka ke kai kao kou kan ken kang keng kong ku kua kuo kuai kui kuan kun kuang
    ha he hai hei hao hou han hen hang heng hong hu hua huo huai hui huan hun huang
    ji jia jie jiao jiu jian jin jiang jing jiong ju jue juan jun
    qi qia qie qiao qiu qian qin qiang qing qiong qu que quan qun
    xi xia xie xiao xiu xian xin xiang xing xiong xu xue xuan xun
    zhi zha zhe zhai zhao zhou zhan zhen zhang zheng zhong
    zhu zhua zhuo zhuai zhui zhuan zhun zhuang
    chi cha che chai chao chou chan chen chang cheng chong
    chu chuo chuai chui chuan chun chuang
    shi sha she shai shao shou shan shen shang sheng
    shu shua shuo shuai shui shuan shun shuang
    ri re rao rou ran ren rang reng rong ru ruo rui ruan run
    zi za ze zai zei zao zou zan zen zang zeng zong zu zuo zui zuan zun
    ci ca ce cai cao cou can cen cang ceng cong cu cuo cui cuan cun
    si sa se sai sao sou san sen sang seng song su suo sui suan sun
""".split())
SYLLABLE_COUNT = 405
STANDARD = frozenset(SYLLABLES)

# Readings we deliberately set against the steps described at the top.
# Keep this short: every entry is a judgement about how shop names are
# spoken, and a reading of SYLLABLES.
OVERRIDES = {
    # kMandarin puts the adverbial particle "de" first; in the names of
    # goods, customers and places (地板, 地毯, 地址, 某地) it is always dì.
    "\u5730": "di",  # 地
    # Today 噷 is only the interjection hm. The xīn that kHanyuPinyin also
    # lists is a dead word written with the same character and would
    # file it under X; hen is what hm sounds nearest to and keeps its H.
    "\u5677": "hen",  # 噷
}

# The nearest standard syllable for a reading outside SYLLABLES, used only
# for a character none of whose readings is standard (step 4 at the top).
# Each keeps the initial the reading is heard with, since initials are
# what the screens' codes are made of.
FALLBACKS = {
    # The syllabic nasals. Input methods and chat write 嗯 as "en" ("嗯嗯"
    # is typed enen); hng, as 哼 shows, is heng said with the mouth shut.
    "n": "en",  # 嗯
    "ng": "en",  # 嗯 in its ng form
    "hng": "heng",  # 哼
    "hm": "hen",  # 噷, as in OVERRIDES
    # m is said with closed lips; mu is the syllable that ends nearest to
    # it (呣 also has a real reading, mou, which is taken before this).
    "m": "mu",  # 呣, 呒
    # The colloquial syllables of characters that also have a regular
    # reading, should a Unihan release list only the colloquial one.
    "shei": "shui",  # 谁
    "kei": "ke",  # 剋
    # 覅 fiào is Shanghai's contraction of 勿要. Mandarin has no fi-
    # syllable and renders a foreign fi- as fei (菲亚特 for Fiat).
    "fiao": "fei",  # 覅
    # 黁 nún: Mandarin has no n-un; without the u glide it is nen, the
    # syllable of 嫩.
    "nun": "nen",  # 黁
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


def readings(field, value):
    """The readings a Unihan field gives, in the order we prefer them."""
    if field == "kMandarin":
        return value.split()
    if field == "kHanyuPinlu":
        # "xíng(2943) háng(218)": most frequent first, ties as listed.
        pairs = re.findall(r"([^\s()]+)\((\d+)\)", value)
        return [reading for reading, _ in sorted(pairs, key=lambda pair: -int(pair[1]))]
    # kXHC1983 and kHanyuPinyin: "0442.080:háng 1290.030:xíng", or with
    # several readings after one location: "10019.020:tiàn,tiǎn".
    return [reading
            for entry in value.split()
            for reading in entry.split(":", 1)[1].split(",")]


def reading_of(char, fields):
    """(syllable or None, which step of the header gave it)."""
    if char in OVERRIDES:
        return OVERRIDES[char], "override"
    first = None
    for field in ("kMandarin",) + FALLBACK_FIELDS:
        if field not in fields:
            continue
        for reading in readings(field, fields[field]):
            syllable = toneless(reading)
            if first is None:
                first = syllable
            if syllable in STANDARD:
                return syllable, "first" if syllable == first else field
    if first is None:
        return None, "none"
    if first in FALLBACKS:
        return FALLBACKS[first], "fallback"
    return None, "unmapped"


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
    """(table, number of codes with a reading, the characters that did not
    simply take their first reading, as (code, char, first, syllable, step))."""
    by_code = {}
    departures = []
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
            syllable, step = reading_of(char, fields)
            if syllable is not None:
                by_code[(lead, trail)] = syllable
            if step not in ("first", "none"):
                first = next(toneless(readings(field, fields[field])[0])
                             for field in ("kMandarin",) + FALLBACK_FIELDS if field in fields)
                departures.append(((lead, trail), char, first, syllable, step))
    index = {syllable: i for i, syllable in enumerate(sorted(SYLLABLES))}
    table = [NONE] * ((LEAD_LAST - LEAD_FIRST + 1) * TRAIL_COUNT)
    for (lead, trail), syllable in by_code.items():
        table[(lead - LEAD_FIRST) * TRAIL_COUNT + (trail - TRAIL_FIRST)] = index[syllable]
    return table, len(by_code), departures


def check_syllables():
    if len(SYLLABLES) != SYLLABLE_COUNT or len(STANDARD) != SYLLABLE_COUNT:
        sys.exit("SYLLABLES has %d entries, %d different, not %d"
                 % (len(SYLLABLES), len(STANDARD), SYLLABLE_COUNT))
    for syllable in SYLLABLES:
        if not re.fullmatch(r"[a-z]{1,6}", syllable):
            sys.exit("malformed syllable %r" % syllable)
    for name, table in (("OVERRIDES", OVERRIDES), ("FALLBACKS", FALLBACKS)):
        for key, syllable in table.items():
            if syllable not in STANDARD:
                sys.exit("%s gives %r for %r, not a standard syllable" % (name, syllable, key))
    for reading in FALLBACKS:
        if reading in STANDARD:
            sys.exit("FALLBACKS has %r, which is standard already" % reading)


def check_against_standard_dictionary(unihan):
    """Notes on standard error where the kTGHZ2013 readings no longer agree
    with SYLLABLES as described above it (a typing slip in the list, or a
    Unihan release that reads some character differently)."""
    found = set()
    for fields in unihan.values():
        if "kTGHZ2013" in fields:
            found.update(toneless(reading) for reading in readings("kTGHZ2013", fields["kTGHZ2013"]))
    if not found:
        return  # a release from before the field
    expected = (STANDARD - {"ei", "eng"}) | {"m", "ng", "hng", "kei", "shei"}
    for syllable in sorted(found - expected):
        print("note: kTGHZ2013 has %r, which the list does not expect" % syllable, file=sys.stderr)
    for syllable in sorted(expected - found):
        print("note: kTGHZ2013 lacks %r, which the list expects" % syllable, file=sys.stderr)


def write_inc(out, table, version):
    syllables = sorted(SYLLABLES)
    out.write("// Generated by tools/gen_pinyin_table.py from Unihan %s (Unihan_Readings.txt).\n" % version)
    out.write("// Do not edit: change the script and regenerate (command in its header).\n")
    out.write("// Included once, by Pinyin.cpp, inside its unnamed namespace.\n\n")
    out.write("// Every toneless syllable of standard Mandarin, in alphabetical order; a\n")
    out.write("// few are read by no character of this Unihan release.\n")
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

    check_syllables()
    unihan, version = read_unihan(args.unihan)
    check_against_standard_dictionary(unihan)
    table, mapped, departures = build(unihan)
    if args.out:
        # newline="\n" so the file is byte-identical on every system.
        with open(args.out, "w", encoding="utf-8", newline="\n") as out:
            write_inc(out, table, version)
    else:
        write_inc(sys.stdout, table, version)
    # Every character that did not get its first reading, for review.
    for (lead, trail), char, first, syllable, step in departures:
        print("%02X%02X %s %s -> %s (%s)" % (lead, trail, char, first, syllable or "unmapped", step),
              file=sys.stderr)
    print("Unihan %s: %d GBK codes with a reading, %d syllables"
          % (version, mapped, len(SYLLABLES)), file=sys.stderr)


if __name__ == "__main__":
    main()
