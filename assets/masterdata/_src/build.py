#!/usr/bin/env python3
"""Builds the story workbooks under assets/masterdata/ from the readable sources in this folder.

The sources keep Japanese, English and Korean side by side; this script lays them out as the spreadsheets
export them (side-by-side blocks, section markers, <br> line feeds), computes every translatable cell's
address and writes the translation files with the Japanese text they were made from. It also checks the
story: every listed scenario has its sheet, every condition and action word is known, every item named
exists. Run it after editing a source; it rewrites the generated workbooks completely.

    python3 assets/masterdata/_src/build.py          # build and check
    python3 assets/masterdata/_src/build.py --check  # check, and fail if a generated file is out of date
"""
import difflib
import json
import os
import re
import sys
from collections import OrderedDict

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
LANGS = ("en", "ko")
SEP = " || "


def fail(msg):
    print("build.py: " + msg, file=sys.stderr)
    sys.exit(1)


class Output:
    """Every generated file, kept in memory until the end: written in one go, or compared with what is
    checked in (a workbook folder is owned whole: files in it that the sources no longer make go too)."""

    def __init__(self):
        self.files = OrderedDict()  # path relative to OUT -> text
        self.owned_dirs = []
        self.sources = []

    def add(self, rel, text):
        self.files[rel.replace(os.sep, "/")] = text

    def own(self, rel_dir):
        self.owned_dirs.append(rel_dir)

    def source(self, workbook, sheet, cell, where):
        """Where a generated cell (or row) comes from: the linter names that line to edit."""
        self.sources.append("%s\t%s\t%s\tassets/masterdata/_src/%s" % (workbook, sheet, cell, where))

    def add_source_map(self):
        self.add("SOURCES.tsv", "workbook\tsheet\tcell\tsource\n" + "\n".join(self.sources) + "\n")

    def _stale(self):
        stale = []
        for d in self.owned_dirs:
            for root, _dirs, files in os.walk(os.path.join(OUT, d)):
                for f in files:
                    rel = os.path.relpath(os.path.join(root, f), OUT).replace(os.sep, "/")
                    if rel not in self.files:
                        stale.append(rel)
        return sorted(stale)

    def differences(self):
        out = []
        for rel, text in self.files.items():
            path = os.path.join(OUT, rel)
            if not os.path.exists(path):
                out.append(rel + " (missing)")
                continue
            with open(path, encoding="utf-8", newline="") as f:
                if f.read() != text:
                    out.append(rel)
        out.extend(rel + " (no longer generated)" for rel in self._stale())
        return out

    def write(self):
        for rel in self._stale():
            os.remove(os.path.join(OUT, rel))
        for d in self.owned_dirs:
            for root, dirs, _files in os.walk(os.path.join(OUT, d), topdown=False):
                for x in dirs:
                    p = os.path.join(root, x)
                    if not os.listdir(p):
                        os.rmdir(p)
        for rel, text in self.files.items():
            path = os.path.join(OUT, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)


def excel_column(i):
    last = chr(ord("A") + i % 26)
    first = i // 26
    return (chr(ord("A") + first - 1) if first else "") + last


def sheet_file_name(sheet):
    out = []
    for ch in sheet:
        if ch in '%/\\:*?"<>|' or ord(ch) < 32:
            out.append("".join("%%%02X" % b for b in ch.encode("utf-8")))
        else:
            out.append(ch)
    return "".join(out)


class Src(str):
    """A plain cell that remembers the source line it came from, for the source map."""

    def __new__(cls, value, where):
        s = super().__new__(cls, value)
        s.where = where
        return s


def near(name, known):
    """' (did you mean X?)' for a misspelt name, or nothing."""
    m = difflib.get_close_matches(name, list(known), n=1, cutoff=0.5)
    return " (did you mean %s?)" % m[0] if m else ""


class Text:
    """A translatable cell: the Japanese text and its translations (all written with <br>)."""

    def __init__(self, ja, en, ko, where=""):
        self.ja, self.en, self.ko, self.where = ja, en, ko, where

    def get(self, code):
        return getattr(self, code)


def check_cell(s, where):
    if "\t" in s:
        fail(where + ": tab in a cell")
    if "\u2500" in s:
        fail(where + ": U+2500 in a cell (use U+2014)")


def parse_text(fields, where):
    if len(fields) < 3:
        fail(where + ": needs ja || en || ko")
    for f in fields[:3]:
        check_cell(f, where)
    ja, en, ko = (f.replace("\\n", "<br>") for f in fields[:3])
    if not ja:
        fail(where + ": empty Japanese text")
    if (not en or not ko) and ja not in ("-",):
        fail(where + ": missing translation")
    return Text(ja, en, ko, where)


# ---------------------------------------------------------------------------------------------- sources

def source_lines(filename):
    """The lines of a source file (with their line feeds); bytes that are not UTF-8 are refused with
    the file and line to fix, not a traceback."""
    with open(os.path.join(HERE, filename), "rb") as f:
        data = f.read()
    lines = data.split(b"\n")
    out = []
    for n, raw in enumerate(lines, 1):
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            fail("%s:%d: not valid UTF-8 (byte 0x%02x at column %d); save the file as UTF-8" % (
                filename, n, raw[e.start], e.start + 1))
        out.append(text + ("\n" if n < len(lines) else ""))
    if out and out[-1] == "":
        out.pop()
    return out


def read_sections(filename):
    """'== name' starts a section; '@ x' is its state; every other line is a row of fields."""
    sections = []
    cur = None
    for n, raw in enumerate(source_lines(filename), 1):
        line = raw.rstrip("\n")
        where = "%s:%d" % (filename, n)
        s = line.strip()
        if not s or s.startswith("#"):
            continue
        if s.startswith("== "):
            cur = {"name": s[3:].strip(), "state": "", "rows": [], "where": where}
            sections.append(cur)
            continue
        if cur is None:
            fail(where + ": row before the first '== section'")
        if s.startswith("@ "):
            cur["state"] = s[2:].strip().replace(" ;; ", "<br>")
            continue
        cur["rows"].append((s, where))
    return sections


def source_files(prefix):
    return sorted(f for f in os.listdir(HERE) if f.startswith(prefix) and f.endswith(".txt"))


# ---------------------------------------------------------------------------------------------- sheets

class Sheet:
    """A spreadsheet sheet: rows of cells; translatable cells are Text objects."""

    def __init__(self, name):
        self.name = name
        self.rows = []

    def cell_text(self, c):
        return c.ja if isinstance(c, Text) else c


class BlockSheet:
    """A sheet of side-by-side blocks, each made of sections whose first cell names them."""

    def __init__(self, name, width):
        self.name, self.width = name, width
        self.blocks = OrderedDict()  # block name -> (titles, rows)

    def block(self, name, titles):
        if name not in self.blocks:
            if len(titles) != self.width:
                fail("%s/%s: block needs %d titles" % (self.name, name, self.width))
            self.blocks[name] = (titles, [])
        return self.blocks[name][1]

    def to_sheet(self):
        s = Sheet(self.name)
        names = list(self.blocks)
        row1, row2 = [], []
        for b in names:
            row1 += [b] + [""] * (self.width - 1)
            row2 += self.blocks[b][0]
        s.rows.append(row1)
        s.rows.append(row2)
        depth = max(len(self.blocks[b][1]) for b in names)
        for i in range(depth):
            row = []
            for b in names:
                rows = self.blocks[b][1]
                row += rows[i] if i < len(rows) else [""] * self.width
            s.rows.append(row)
        return s


class Workbook:
    def __init__(self, name, settings):
        self.name, self.settings = name, settings
        self.sheets = OrderedDict()

    def add(self, sheet):
        if sheet.name in self.sheets:
            fail("%s: sheet %s twice" % (self.name, sheet.name))
        self.sheets[sheet.name] = sheet

    def write(self, out):
        out.own(self.name)
        settings = dict(self.settings)
        settings["SHEET_LIST"] = ",".join(self.sheets)
        out.add(self.name + "/settings.json", json.dumps(settings, ensure_ascii=False, indent=2) + "\n")
        for sheet in self.sheets.values():
            s = sheet.to_sheet() if isinstance(sheet, BlockSheet) else sheet
            width = len(s.rows[0])
            lines = []
            trans = {c: [] for c in LANGS}
            for r, row in enumerate(s.rows):
                row_where = next((c.where for c in row if getattr(c, "where", "")), "")
                if row_where:
                    out.source(self.name, s.name, "row %d" % (r + 1), row_where)
                for c, cell in enumerate(row):
                    if getattr(cell, "where", "") and cell.where != row_where:
                        out.source(self.name, s.name, "%s%d" % (excel_column(c), r + 1), cell.where)
                if len(row) != width:
                    fail("%s/%s row %d: %d cells, %d expected" % (self.name, s.name, r + 1, len(row), width))
                cells = []
                for c, cell in enumerate(row):
                    text = s.cell_text(cell)
                    check_cell(text, "%s/%s %s%d" % (self.name, s.name, excel_column(c), r + 1))
                    cells.append(text)
                    if isinstance(cell, Text) and not text.startswith("="):
                        ref = "%s/%s%d" % (s.name, excel_column(c), r + 1)
                        for code in LANGS:
                            trans[code].append("%s\t%s\t%s" % (ref, cell.ja, cell.get(code)))
                lines.append("\t".join(cells))
            out.add(self.name + "/" + sheet_file_name(s.name) + ".tsv", "\n".join(lines) + "\n")
            for code in LANGS:
                if not trans[code]:
                    continue
                out.add("%s/lang/%s/%s.tsv" % (self.name, code, sheet_file_name(s.name)),
                        "ref\tja\t%s\n" % code + "\n".join(trans[code]) + "\n")


# ---------------------------------------------------------------------------------------------- story model

SHOPS = ["花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "自転車屋", "ゴミ山", "門"]
MISSION_SHOPS = SHOPS[:5]
ROUTE_OF = {"FL": "花屋", "MS": "音楽屋", "AL": "なんでも屋", "BK": "本屋", "CF": "カフェ", "KL": "コリベ"}
CHAPTERS = ["一章", "二章", "三章A", "三章B", "三章C", "エンドA章", "エンドB章", "エンドC章", "BtS章"]
CATEGORIES = set(SHOPS) | {"ロード", "絵本", "エンディング", "目標", ""}
ATTRS = {"契機", "条件", "章", "解放", "設定", "ENDING", "後", "仕様", "マップ", "ミッションLV"}


class Story:
    def __init__(self):
        self.lists = OrderedDict()  # list table -> [row dict]
        self.talk = OrderedDict()   # table name -> section
        self.ehon = OrderedDict()
        self.items = OrderedDict()
        self.problems = []

    def problem(self, where, msg):
        self.problems.append("%s: %s" % (where, msg))


def table_title(sid):
    first = sid.split("-")[0]
    if "章" in sid:
        return first.replace("1", "一").replace("2", "二").replace("3", "三")
    return ROUTE_OF.get(first, "条件")


def list_sheet(sid):
    suffix = "_BtS" if ("BtS章" in sid or "-IF-" in sid) else ""
    return "リスト%s/-/%s" % (suffix, table_title(sid))


# ---------------------------------------------------------------------------------------------- builders

def build_lists(story):
    """lists.txt: '== リスト/-/一章' then rows 'ID | カテゴリ | タイトル | attr：value ;; attr：value'."""
    sheets = OrderedDict()
    for sec in read_sections("lists.txt"):
        name = sec["name"]
        parts = name.split("/")
        if len(parts) != 3:
            fail(sec["where"] + ": list table must be sheet/-/section")
        sheet, block, section = parts
        bs = sheets.setdefault(sheet, BlockSheet(sheet, 5))
        rows = bs.block(block, ["章", "ID", "カテゴリ", "タイトル", "仕様"])
        entries = story.lists.setdefault(name, [])
        if rows:
            rows.append([""] * 5)
        first = True
        for line, where in sec["rows"]:
            f = [x.strip() for x in line.split("|")]
            while len(f) < 4:
                f.append("")
            sid, cat, title, attrs = f[0], f[1], f[2], f[3]
            if sid == "-":
                sid = ""
            attr_lines = [a.strip() for a in attrs.split(";;") if a.strip()]
            ad = OrderedDict()
            for a in attr_lines:
                if "：" not in a:
                    story.problem(where, "attribute without '：': " + a)
                    continue
                k, v = a.split("：", 1)
                if k not in ATTRS:
                    story.problem(where, "unknown attribute " + k)
                ad[k] = v
            entries.append({"id": sid, "category": cat, "title": title, "attrs": ad, "where": where,
                            "list": name})
            rows.append([section if first else "", Src(sid, where), cat, title, Src("<br>".join(attr_lines), where)])
            first = False
    return sheets


TALK_TITLES = ["ID", "話者", "本文", "アクション", "仕様"]
EHON_TITLES = ["ID", "仕様", "イラストID", "話者", "メモ", "本文 (18文字x3行)"]


def build_talk(story):
    talk_sheets = OrderedDict()
    ehon = BlockSheet("絵本", 6)
    for fn in source_files("talk_"):
        for sec in read_sections(fn):
            name = sec["name"]
            parts = name.split("/", 2)
            if len(parts) != 3:
                fail(sec["where"] + ": talk table must be sheet/block/section")
            sheet, block, section = parts
            if sheet == "絵本":
                if name in story.ehon:
                    fail(sec["where"] + ": " + name + " twice")
                story.ehon[name] = sec
                rows = ehon.block(block, EHON_TITLES)
                if rows:
                    rows.append([""] * 6)
                for i, (line, where) in enumerate(sec["rows"]):
                    f = [x.strip() for x in line.split(SEP)]
                    illust = f[0] if f[0] != "-" else ""
                    t = parse_text(f[1:], where)
                    rows.append([section if i == 0 else "", sec["state"] if i == 0 else "", illust, "", "", t])
                if not sec["rows"]:
                    fail(sec["where"] + ": a book without pages")
                continue
            if name in story.talk:
                fail(sec["where"] + ": " + name + " twice")
            story.talk[name] = sec
            bs = talk_sheets.setdefault(sheet, BlockSheet(sheet, 5))
            rows = bs.block(block, TALK_TITLES)
            if rows:
                rows.append([""] * 5)
            rows.append([section, "", "", "", sec["state"]])
            for line, where in sec["rows"]:
                if line.startswith("!"):
                    acts = [a.strip() for a in line[1:].split(";;") if a.strip()]
                    rows.append(["", "", "", "<br>".join(acts), ""])
                    sec.setdefault("actions", []).append((acts, where))
                    continue
                f = [x.strip() for x in line.split(SEP)]
                speaker = f[0]
                t = parse_text(f[1:4], where)
                acts = [a.strip() for a in f[4].split(";;") if a.strip()] if len(f) > 4 else []
                sec.setdefault("actions", []).append((acts, where))
                sec.setdefault("speakers", []).append((speaker, where))
                rows.append(["", speaker, t, "<br>".join(acts), ""])
    return talk_sheets, ehon


def build_comments(story):
    """comments_*.txt: '== 少年/思考/購入不可' sections; '* key' starts a key block; rows ja || en || ko."""
    sheets = OrderedDict()
    for fn in source_files("comments_"):
        for sec in read_sections(fn):
            parts = sec["name"].split("/", 2)
            if len(parts) != 3:
                fail(sec["where"] + ": comment table must be sheet/block/section")
            sheet, block, section = parts
            if sheet == "少年":
                titles = ["種類", "メモ", "本文 (9文字x2行)"]
            elif block == "呼称":
                titles = ["種類", "店", "本文 (7文字)"]
            else:
                titles = ["種類", "条件", "本文 (15文字x2行)"]
            bs = sheets.setdefault(sheet, BlockSheet(sheet, 3))
            rows = bs.block(block, titles)
            if rows:
                rows.append([""] * 3)
            first = True
            # Kolibe's keyed blocks: lines before any '* key' are her normal ("通常") lines.
            keyed = sheet == "コリベ" and block not in ("記憶なし", "呼称")
            key = "通常" if keyed else None
            keyed_first = keyed
            for line, where in sec["rows"]:
                if line.startswith("* "):
                    key = line[2:].strip()
                    keyed_first = True
                    continue
                f = [x.strip() for x in line.split(SEP)]
                if block == "呼称":
                    k, t = f[0], parse_text(f[1:], where)
                    rows.append([section if first else "", k, t])
                    first = False
                    continue
                t = parse_text(f, where)
                cond = ""
                if key is not None and keyed_first:
                    cond = key
                    keyed_first = False
                rows.append([section if first else "", cond, t])
                first = False
    return sheets


def build_master(story):
    """master.txt: '== UIテキスト' / '== 絵本タイトル' rows 'key || ja || en || ko';
    '== ヒント' rows 'key | shop || ja || en || ko'; '== リスト/アイテム会話' rows 'key | shop | id'."""
    secs = read_sections("master.txt")
    out = OrderedDict()
    for sec in secs:
        name = sec["name"]
        if name in ("UIテキスト", "絵本タイトル"):
            s = out.setdefault(name, Sheet(name))
            if not s.rows:
                s.rows.append(["Key", "テキスト"])
            for line, where in sec["rows"]:
                f = [x.strip() for x in line.split(SEP)]
                s.rows.append([f[0].replace("\\n", "<br>"), parse_text(f[1:], where)])
        elif name == "ヒント":
            s = out.setdefault(name, Sheet(name))
            table = OrderedDict()
            for line, where in sec["rows"]:
                f = [x.strip() for x in line.split(SEP)]
                key, shop = [x.strip() for x in f[0].split("|")]
                if shop not in MISSION_SHOPS:
                    fail(where + ": unknown shop " + shop)
                table.setdefault(key, {})[shop] = parse_text(f[1:], where)
            s.rows.append(["Key"] + MISSION_SHOPS)
            for key, by in table.items():
                s.rows.append([key] + [by.get(sh, "") for sh in MISSION_SHOPS])
            story.hints = table
        elif name == "リスト/アイテム会話":
            s = out.setdefault(name, Sheet(name))
            s.rows.append(["Key", "カテゴリ", "ID"])
            story.item_talks = []
            for line, where in sec["rows"]:
                f = [x.strip() for x in line.split("|")]
                s.rows.append(f[:3])
                story.item_talks.append((f, where))
        else:
            fail(sec["where"] + ": unknown master table " + name)
    return out


def build_shopwords(story):
    """shopwords.txt: '* key' (\\n for a line feed) then rows 'shop || ja || en || ko'.
    Every shop with lines under a key gets the same number of rows (its lines repeat), so that a random
    pick never lands on an empty cell."""
    s = Sheet("店員一言")
    s.rows.append(["Key"] + SHOPS)
    blocks = OrderedDict()
    key = None
    for sec in read_sections("shopwords.txt"):
        for line, where in sec["rows"]:
            if line.startswith("* "):
                key = line[2:].strip().replace("\\n", "<br>")
                blocks.setdefault(key, OrderedDict())
                continue
            f = [x.strip() for x in line.split(SEP)]
            shop = f[0]
            if shop not in SHOPS:
                fail(where + ": unknown shop " + shop)
            blocks[key].setdefault(shop, []).append(parse_text(f[1:], where))
    for key, by in blocks.items():
        n = max(len(v) for v in by.values())
        for i in range(n):
            row = [key if i == 0 else ""]
            for shop in SHOPS:
                v = by.get(shop)
                row.append(v[i % len(v)] if v else "")
            s.rows.append(row)
    story.shopwords = blocks
    return s


ITEM_FIELDS = ["name", "flavor", "price", "seller", "cond", "rates", "desc", "kolibe", "bought", "sold"]


def build_items(story):
    """items.txt: '* key' then 'field: value' lines; text fields are 'ja || en || ko'.
    desc (several lines = several balloons), bought (up to three), sold (shop= prefix) may repeat."""
    items = OrderedDict()
    cur = None
    for n, raw in enumerate(source_lines("items.txt"), 1):
        s = raw.strip()
        where = "items.txt:%d" % n
        if not s or s.startswith("#"):
            continue
        if s.startswith("* "):
            key = s[2:].strip()
            cur = items.setdefault(key, {"desc": [], "bought": [], "sold": {}, "where": where})
            continue
        field, _, value = s.partition(":")
        field, value = field.strip(), value.strip()
        if field not in ITEM_FIELDS:
            fail(where + ": unknown item field " + field)
        if field in ("price", "seller", "cond"):
            cur[field] = Src(value, where)
        elif field == "rates":
            r = {}
            for kv in value.split():
                k, _, v = kv.partition("=")
                if k not in SHOPS:
                    fail(where + ": unknown shop in rates " + k + near(k, SHOPS))
                r[k] = Src(v, where)
            cur["rates"] = r
        elif field == "sold":
            shop, _, rest = value.partition("=")
            cur["sold"][shop.strip()] = parse_text([x.strip() for x in rest.split(SEP)], where)
        else:
            t = parse_text([x.strip() for x in value.split(SEP)], where)
            if field in ("desc", "bought"):
                cur[field].append(t)
            else:
                cur[field] = t
    story.items = items
    data = Sheet("商品データ")
    data.rows.append(["購入", "", "", "", "", "", "売却"] + [""] * (len(SHOPS) - 1))
    data.rows.append(["略称", "正式名称", "フレーバー (18文字x2行)", "価格", "入手場所", "登場条件"] + SHOPS)
    talk = Sheet("商品会話")
    talk.rows.append(["", "", "", "", "", "コリベ"] + MISSION_SHOPS)
    talk.rows.append(["Key", "商品説明", "購入後一言1", "購入後一言2", "購入後一言3", "追加一言"]
                     + ["売却後一言"] * len(MISSION_SHOPS))
    for key, it in items.items():
        for need in ("name", "flavor", "price", "seller", "rates"):
            if need not in it:
                fail(it["where"] + ": item %s lacks %s" % (key, need))
        rates = [it["rates"].get(sh, "-") for sh in SHOPS]
        data.rows.append([Src(key, it["where"]), it["name"], it["flavor"], it["price"], it["seller"],
                          it.get("cond", "")] + rates)
        desc = ""
        if it["desc"]:
            desc = Text("<br>".join(t.ja for t in it["desc"]), "<br><br>".join(t.en for t in it["desc"]),
                        "<br>".join(t.ko for t in it["desc"]))
        bought = list(it["bought"])
        while bought and len(bought) < 3:
            bought.append(bought[len(bought) % len(it["bought"])])
        bought = bought or ["", "", ""]
        sold = [it["sold"].get(sh, "") for sh in MISSION_SHOPS]
        talk.rows.append([key, desc] + bought[:3] + [it.get("kolibe", "")] + sold)
    return data, talk


def build_numbers_news(story):
    """numbers.txt: '== 数値データ/売却レート' rows 'key | value'; news.txt: '== ニュース/特集_1' rows
    'タイトル || ja || en || ko'."""
    nums = Sheet("数値データ")
    nums.rows.append(["種類", "Key", "Value"])
    story.numbers = {}
    for sec in read_sections("numbers.txt"):
        typ = sec["name"].split("/", 1)[1]
        first = True
        for line, where in sec["rows"]:
            k, v = [x.strip() for x in line.split("|")]
            story.numbers.setdefault(typ, {})[k] = v
            nums.rows.append([typ if first else "", Src(k, where), v])
            first = False
        nums.rows.append(["", "", ""])
    news = Sheet("ニュース")
    news.rows.append(["種類", "カテゴリ", "テキスト"])
    story.news = []
    for sec in read_sections("news.txt"):
        tag = sec["name"].split("/", 1)[1]
        story.news.append(tag)
        first = True
        for line, where in sec["rows"]:
            f = [x.strip() for x in line.split(SEP)]
            news.rows.append([tag if first else "", f[0], parse_text(f[1:], where)])
            first = False
        news.rows.append(["", "", ""])
    return nums, news


# ---------------------------------------------------------------------------------------------- checks

ROW_COND_SUFFIX = ["未訪問", "訪問済", "未読", "既読", "未獲得", "獲得", "なし", "所持"]
ROW_COND_WORDS = {"花屋ミッションクリア", "花屋ミッション途中", "100万デル以上", "100万デル未満", "エンドA後", "エンドB後",
                  "三章A", "三章B", "三章C"}
CLERK_ACTIONS = {"不在", "通常", "登場", "店内へ", "去る", "右向き", "左向き", "怒り", "コリベと登場"}
SCENE_WORDS = {"停止", "乗車", "暗転演出", "眠り演出"}
FACES = {"通常", "笑顔", "大笑顔", "きゃっきゃ", "ぐるぐる目", "記憶なし", "眠り", "ドローン", "泣く", "絵本", "絵本_笑顔",
         "絵本_悲しむ", "少年の元に戻る"}
BOY_POSES = {"通常", "充電器", "眠り", "説明", "目覚め_1", "目覚め_2", "絵本", "絵本_びっくり", "抱きしめる", "ひとり",
             "カキカキ", "カキカキ停止", "去る", "登場", "立ち", "座り"}
STAND_ALONE = {"チュートリアル表示", "たのまれごと表示", "地図表示", "ゴミ山解放演出"}
POST_WORDS = {"退店", "最寄店舗", "乗車", "到着", "到着(暗転)", "到着(眠り)", "暗転", "スキップ", "本屋解放チェック"}
STATE_WORDS = {"停止", "移動中", "立ち漕ぎ", "店舗", "未登場", "ゴミ山会話", "ゴミ山会話カキカキ"}


def all_ids(story):
    ids = {}
    for name, entries in story.lists.items():
        for e in entries:
            if e["id"]:
                if e["id"] in ids:
                    story.problem(e["where"], "id %s listed twice" % e["id"])
                ids[e["id"]] = e
    return ids


def check_scenario_condition(story, cond, where, ids):
    for part in cond.split("/"):
        if part == "コリベ記憶なし":
            continue
        m = re.fullmatch(r"(\d+)D所持", part)
        if m:
            continue
        for suf in ("所持", "なし", "売却"):
            if part.endswith(suf) and not part.endswith("D所持"):
                item = part[: -len(suf)]
                if item not in story.items:
                    story.problem(where, "condition names unknown item " + item + near(item, story.items))
                break
        else:
            if part.endswith("既読") or part.endswith("未読") or part.endswith("解放"):
                sid = part[:-2]
                if sid not in ids and not sid.endswith("-END"):
                    story.problem(where, "condition names unknown scenario " + sid + near(sid, ids))
            elif re.fullmatch(r"売上\d+デル", part):
                pass
            elif part.endswith("到着"):
                if part[:-2] not in SHOPS:
                    story.problem(where, "condition names unknown shop " + part)
            elif re.fullmatch(r"エンド\d+種", part):
                pass
            else:
                story.problem(where, "unknown condition part " + part)


def check_row_condition(story, text, where, ids):
    parts = re.split(r"[＆|]", text)
    for p in parts:
        if p in ROW_COND_WORDS:
            continue
        for suf in ROW_COND_SUFFIX:
            if p.endswith(suf):
                name = p[: -len(suf)]
                if suf in ("未訪問", "訪問済") and name not in SHOPS:
                    story.problem(where, "row condition names unknown shop " + name)
                if suf in ("未読", "既読") and name not in ids:
                    story.problem(where, "row condition names unknown scenario " + name)
                if suf in ("未獲得", "獲得", "なし", "所持") and name not in story.items:
                    story.problem(where, "row condition names unknown item " + name + near(name, story.items))
                break
        else:
            story.problem(where, "unknown row condition " + p)


def check_action(story, act, where, ids, ehon_parts):
    if act.startswith("条件："):
        check_row_condition(story, act[3:], where, ids)
        return
    if re.fullmatch(r"[+-]\d+D", act):
        return
    if act in STAND_ALONE:
        return
    if "：" not in act:
        story.problem(where, "unknown action " + act)
        return
    target, word = act.split("：", 1)
    if target == "店員":
        ok = word in CLERK_ACTIONS
    elif target == "シーン":
        ok = word in SCENE_WORDS
    elif target == "再開":
        ok = re.fullmatch(r"-?\d+(\.\d+)?", word) is not None
    elif target == "待機":
        ok = re.fullmatch(r"\d+(\.\d+)?秒", word) is not None
    elif target == "コリベ":
        ok = word in FACES
    elif target == "シナリオ":
        ok = word in ids
    elif target == "アイテム":
        ok = (word.endswith("獲得") and word[:-2] in story.items) or (word.endswith("なし") and word[:-2] in story.items)
    elif target == "少年":
        ok = word in BOY_POSES
    elif target == "獲得ダイアログ":
        ok = word in story.items
    elif target == "絵本":
        ok = word in ehon_parts
        if ok:
            story.used_parts.add(word)
    elif target == "ユーザー操作":
        ok = word == "スカベンジ"
    else:
        ok = False
    if not ok:
        hint = ""
        if target in ("アイテム", "獲得ダイアログ"):
            name = word[:-2] if target == "アイテム" and word.endswith(("獲得", "なし")) else word
            hint = near(name, story.items)
        elif target == "シナリオ":
            hint = near(word, ids)
        story.problem(where, "unknown action " + act + hint)


def check_appearance(story, cond, where, ids):
    """An item's appearance condition, read the way the shops read it: a text without 読 is always a
    route and a level (so "三章B" alone would be route 三章 and always on offer); one with 読 is "/"-terms."""
    if cond in ("", "ランダム"):
        return
    if cond.startswith("BtS章&"):
        for sid in cond[len("BtS章&"):].split("|"):
            if sid not in ids:
                story.problem(where, "appearance condition names unknown scenario " + sid + near(sid, ids))
        return
    if "読" not in cond:
        if cond[:2] not in ROUTE_OF or not re.fullmatch(r"\d+(-\d+)?", cond[2:]):
            story.problem(where, "appearance condition %s is read as route %s and level %s; "
                                 "write chapters as <章>&<id>既読 terms" % (cond, cond[:2], cond[2:]))
        return
    for term in cond.split("/"):
        if term.endswith("既読") or term.endswith("未読"):
            sid = term[:-2]
            if "&" in sid and term.endswith("既読"):
                chapter, sid = sid.split("&", 1)
                if chapter not in CHAPTERS:
                    story.problem(where, "appearance condition names unknown chapter " + chapter)
            if sid not in ids:
                story.problem(where, "appearance condition names unknown scenario " + sid)
        elif term not in CHAPTERS:
            story.problem(where, "appearance condition term %s is neither a read term nor a chapter" % term)


def skit_sheet(e):
    cat, sid = e["category"], e["id"]
    # The ending scene reads its closing book from the picture-book sheet.
    if cat in ("絵本", "エンディング"):
        return "絵本/ID/" + sid
    if "BtS章" in sid or "-IF-" in sid:
        return "店会話/%s/%s" % (cat, sid)
    return "%s/ID/%s" % (cat, sid)


def check_story(story):
    ids = all_ids(story)
    ehon_parts = {n.split("/", 2)[2] for n in story.ehon}
    story.used_parts = set()
    for sid, e in ids.items():
        w = e["where"]
        if "/" in sid:
            story.problem(w, "id contains /")
        if list_sheet(sid) != e["list"]:
            story.problem(w, "%s belongs in %s, not %s" % (sid, list_sheet(sid), e["list"]))
        if e["category"] not in CATEGORIES:
            story.problem(w, "unknown category " + e["category"])
        a = e["attrs"]
        if "条件" in a:
            check_scenario_condition(story, a["条件"], w, ids)
        if "章" in a:
            c = a["章"][:-2] if a["章"].endswith("以外") else a["章"]
            if not any(c in ch for ch in CHAPTERS):
                story.problem(w, "unknown chapter restriction " + a["章"])
        for k in ("解放",):
            if k in a:
                for x in a[k].split("/"):
                    if x not in ids:
                        story.problem(w, "unlocks unknown scenario " + x + near(x, ids))
        if "後" in a:
            for p in a["後"].split("/"):
                if "=" in p or p in POST_WORDS or re.fullmatch(r"[+-]\d+D", p):
                    continue
                if p.endswith("売却") and p[:-2] in story.items:
                    continue
                story.problem(w, "unknown post action " + p)
        if "設定" in a:
            k, _, v = a["設定"].partition("=")
            if k not in ("目的地", "場所") or (v not in SHOPS and v != "ロード"):
                story.problem(w, "unknown setting " + a["設定"])
        if "ENDING" in a and a["ENDING"] not in ("エンドA", "エンドB", "エンドC", "エンドBtS"):
            story.problem(w, "unknown ending " + a["ENDING"])
        if a.get("仕様", "") not in ("", "回数無制限", "周回で既読リセット", "不在") and not a["仕様"].endswith("不在"):
            story.problem(w, "unknown 仕様 " + a["仕様"])
        if "ミッションLV" in a and not re.fullmatch(r"\d+(-\d+)?", a["ミッションLV"]):
            story.problem(w, "bad mission level " + a["ミッションLV"])
        if e["category"] and e["category"] != "目標":
            sheet = skit_sheet(e)
            if e["category"] in ("絵本", "エンディング"):
                if sheet not in story.ehon:
                    story.problem(w, "no picture book " + sheet)
            elif sheet not in story.talk:
                story.problem(w, "no conversation " + sheet)
    for name, sec in story.talk.items():
        st = sec["state"]
        for line in filter(None, st.split("<br>")):
            if line.startswith("店員："):
                if line[3:] not in CLERK_ACTIONS:
                    story.problem(sec["where"], "unknown clerk state " + line)
            elif line.replace("少年：", "") not in STATE_WORDS:
                story.problem(sec["where"], "unknown scene state " + line)
        for acts, where in sec.get("actions", []):
            for act in acts:
                check_action(story, act, where, ids, ehon_parts)
        for sp, where in sec.get("speakers", []):
            if sp not in ("少年", "コリベ", "", "マスター") and sp not in SHOPS:
                story.problem(where, "unknown speaker " + sp)
    classes = story.numbers.get("売却レート", {})
    for key, it in story.items.items():
        price = it["price"]
        if price != "非売品" and not re.fullmatch(r"\d+", price):
            story.problem(price.where, "price of %s is %r, not a whole number of Deru (or 非売品)" % (key, str(price)))
        if it["seller"] not in SHOPS and it["seller"] != "特殊":
            story.problem(it["seller"].where, "unknown seller " + it["seller"] + near(it["seller"], SHOPS + ["特殊"]))
        cond = it.get("cond", "")
        check_appearance(story, cond, getattr(cond, "where", it["where"]), ids)
        for sh, cls in it["rates"].items():
            if cls != "-" and cls not in classes:
                story.problem(cls.where, "unknown rate class %s for %s (the classes: %s)" % (
                    cls, sh, ", ".join(list(classes) + ["-"])))
    for f, where in getattr(story, "item_talks", []):
        sheet = "%s/ID/%s" % (f[1], f[2])
        if sheet not in story.talk:
            story.problem(where, "no item talk " + sheet)
    for sh in SHOPS:
        if sh not in story.numbers.get("距離", {}):
            story.problem("numbers.txt", "no distance for " + sh)


def write_illustrations(story, out):
    lines = ["# Picture-book illustrations", "",
             "Generated by `_src/build.py` from the picture-book sheets: every illustration id, the sprite",
             "name the book asks for, its atlas, and the text of its first page (what to draw).", "",
             "Sprites whose id ends in a or b are difference overlays on the page of the same id without the",
             "letter (atlas 絵本差分). The ending scene shows its book's pictures as whole sprites, so its ids",
             "carry no difference letters.", "",
             "| Sprite | Atlas | Book | Text | English |", "|---|---|---|---|---|"]
    seen = set()
    for name, sec in story.ehon.items():
        for line, where in sec["rows"]:
            f = [x.strip() for x in line.split(SEP)]
            ill = f[0]
            if ill in ("", "-") or ill in seen:
                continue
            seen.add(ill)
            sprite = ill if ill.startswith("IF-") else "シナリオ" + ill
            if ill.startswith("IF-"):
                atlas = "追加絵本1"
            else:
                atlas = "絵本" + ill.split("-")[0]
            if re.search(r"[ab]$", ill):
                atlas = "絵本差分"
            def flat(t):
                return t.replace("\\n", " ").replace("<br>", " ").replace("|", "/")
            lines.append("| %s | %s | %s | %s | %s |" % (sprite, atlas, name, flat(f[1]), flat(f[2])))
    out.add("ILLUSTRATIONS.md", "\n".join(lines) + "\n")


def fits(text, per_line, lines):
    """Whether a Japanese text fits its box: each written line wraps every `per_line` characters (tags
    such as {アイテム} do not count), and all of it must stay within `lines` lines."""
    t = re.sub(r"\{[^}]*\}", "", text)
    used = sum(max(1, -(-len(line) // per_line)) for line in t.split("<br>"))
    return used <= lines


def warn_lengths(story):
    """Texts that would overflow their balloon or page: told, not refused (the label may shrink them)."""
    boxes = []
    for name, sec in story.ehon.items():
        for line, where in sec["rows"]:
            f = [x.strip() for x in line.split(SEP)]
            boxes.append((f[1].replace("\\n", "<br>"), 18, 3, where))
    for ja, per, lines, where in boxes:
        if not fits(ja, per, lines):
            print("build.py: warning: %s: text longer than %d×%d: %s" % (where, per, lines, ja), file=sys.stderr)


def main():
    check_only = "--check" in sys.argv
    story = Story()
    wb_master = Workbook("Story_Master", {"TITLE_LINES": 1, "TO_TRANSLATE": ["テキスト"] + SHOPS, "TAG": "jp"})
    for s in build_master(story).values():
        wb_master.add(s)
    wb_master.add(build_shopwords(story))
    wb_items = Workbook("Story_Items", {
        "TITLE_LINES": 2, "TAG": "jp",
        "TO_TRANSLATE": ["購入/正式名称", "購入/フレーバー (18文字x2行)", "商品説明", "購入後一言1", "購入後一言2",
                         "購入後一言3", "コリベ/追加一言"] + [sh + "/売却後一言" for sh in MISSION_SHOPS]})
    data, talk = build_items(story)
    wb_items.add(data)
    wb_items.add(talk)
    wb_sections = Workbook("Story_Sections", {"TITLE_LINES": 1, "SPLIT_COLUMN": 0, "TO_TRANSLATE": ["テキスト"],
                                              "TAG": "jp"})
    nums, news = build_numbers_news(story)
    wb_sections.add(nums)
    wb_sections.add(news)
    wb_lists = Workbook("Story_Lists", {"TITLE_LINES": 2, "SPLIT_ROWS": 5, "SPLIT_COLUMN": 0, "TAG": "jp"})
    for s in build_lists(story).values():
        wb_lists.add(s)
    # The main-scenario order lists (no sections), in the master workbook.
    for suffix in ("", "_BtS"):
        s = Sheet("リスト%s/メインシナリオ" % suffix)
        s.rows.append(["ID"])
        for name, entries in story.lists.items():
            if name.startswith("リスト%s/-/" % suffix) and name.split("/")[2] in CHAPTERS:
                for e in entries:
                    if e["id"]:
                        s.rows.append([e["id"]])
        wb_master.add(s)
    talk_sheets, ehon = build_talk(story)
    wb_talk = Workbook("Story_Talk", {"TITLE_LINES": 2, "SPLIT_ROWS": 5, "SPLIT_COLUMN": 0, "TO_TRANSLATE": ["本文"],
                                      "TAG": "jp"})
    for s in talk_sheets.values():
        wb_talk.add(s)
    wb_ehon = Workbook("Story_Ehon", {"TITLE_LINES": 2, "SPLIT_ROWS": 6, "SPLIT_COLUMN": 0,
                                      "TO_TRANSLATE": ["本文 (18文字x3行)"], "TAG": "jp"})
    wb_ehon.add(ehon)
    wb_comments = Workbook("Story_Comments", {
        "TITLE_LINES": 2, "SPLIT_ROWS": 3, "SPLIT_COLUMN": 0, "TAG": "jp",
        "TO_TRANSLATE": ["本文 (9文字x2行)", "本文 (15文字x2行)", "本文 (7文字)"]})
    for s in build_comments(story).values():
        wb_comments.add(s)
    check_story(story)
    warn_lengths(story)
    if story.problems:
        for p in story.problems:
            print(p, file=sys.stderr)
        fail("%d problem(s)" % len(story.problems))
    books = [wb_master, wb_items, wb_sections, wb_lists, wb_talk, wb_ehon, wb_comments]
    out = Output()
    for wb in books:
        wb.write(out)
    out.add("workbooks.json", json.dumps({"workbooks": [wb.name for wb in books]}, ensure_ascii=False) + "\n")
    write_illustrations(story, out)
    out.add_source_map()
    if check_only:
        diff = out.differences()
        if diff:
            for rel in diff:
                print("build.py: out of date: assets/masterdata/" + rel, file=sys.stderr)
            fail("%d generated file(s) differ from what the sources make; run python3 assets/masterdata/"
                 "_src/build.py and commit the result (never edit the generated files by hand)" % len(diff))
        print("checked: the generated workbooks match their sources")
        return
    out.write()
    print("built %d workbooks, %d scenarios, %d conversations, %d books, %d items" % (
        len(books), len(all_ids(story)), len(story.talk), len(story.ehon), len(story.items)))


if __name__ == "__main__":
    main()
