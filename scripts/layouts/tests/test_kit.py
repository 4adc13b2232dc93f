# The layout kit's pieces (scripts/layouts/tabular.py), each as a table of cases. ctest runs it
# (LayoutKit.Pieces); by hand, after a build:
#   TAVO_LEAVES=build/leaves python3 -m unittest discover -s scripts/layouts/tests
import os, sys, tempfile, unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import tabular as kit  # noqa: E402
from tabular import obj  # noqa: E402
import leaves  # noqa: E402


class Filters(unittest.TestCase):
    def test_selection_filters(self):
        cases = [
            (("k",), {}, ["(CAST(:TCat AS INTEGER) IS NULL OR k.SchCat = :TCat)",
                          "(CAST(:TMgt AS INTEGER) IS NULL OR k.SchMgt = :TMgt)",
                          "(CAST(:TRur AS INTEGER) IS NULL OR k.RurUrb = :TRur)"]),
            # a management group is a number list: its codes, never null
            (("m", ("TMgt",)), {"group": True}, ["m.SchMgt IN (:TMgt)"]),
            # only the arguments the layout declares are tested
            (("k", ("TYear", "TRur")), {}, ["(CAST(:TRur AS INTEGER) IS NULL OR k.RurUrb = :TRur)"]),
            # the compiled tables name the codes otherwise
            (("r", ("TCat", "TMgt")), {"cat": "CatId", "mgt": "MgtId"},
             ["(CAST(:TCat AS INTEGER) IS NULL OR r.CatId = :TCat)", "(CAST(:TMgt AS INTEGER) IS NULL OR r.MgtId = :TMgt)"]),
        ]
        for args, kw, want in cases:
            with self.subTest(args=args, kw=kw):
                self.assertEqual(kit.selection_filters(*args, **kw), want)

    def test_hand_written_layouts_use_the_same_form(self):
        # every selector filter of layouts/ on a category, management or area argument is the kit's
        import re
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "layouts")
        form = re.compile(r"\(CAST\(:(TCat|TMgt|TRur) AS INTEGER\) IS NULL OR ([\w.]+) = :\1\)")
        other = re.compile(r"(?<!CAST\():(TCat|TMgt|TRur)\b[^)]{0,20}IS NULL")
        seen = 0
        for lib in sorted(os.listdir(root)):
            d = os.path.join(root, lib)
            if not os.path.isdir(d): continue
            for f in sorted(os.listdir(d)):
                with open(os.path.join(d, f), encoding="utf-8") as fh:
                    text = fh.read()
                seen += len(form.findall(text))
                with self.subTest(file=f"{lib}/{f}"):
                    self.assertIsNone(other.search(text))
        self.assertGreater(seen, 0)


class Header(unittest.TestCase):
    def test_objects(self):
        cases = [
            (kit.table_no(), ['    - {text: "Table No. :", name: "t_tableno"}']),
            (kit.state(3, "statname"), ['    - {text: "State :", row: 3}', '    - {column: "statname", row: 3}']),
            (kit.year(2, format="[general]"), ['    - {text: "Year  :", name: "ac_year_t", row: 2}',
                                               '    - {expression: " TYear ", name: "year_c", format: "[general]", row: 2}']),
            (kit.category(4), ['    - {text: "Category :", row: 4}', '    - {column: "catdesc", row: 4}']),
            (kit.management(4, "mgtdesc", mark=True), ['    - {text: "Management :", row: 4}', '    - {column: "mgtdesc", row: 4}',
                                                        '    - {text: "", name: "t_mgt", row: 4}']),
            # a group names its managements in t_mgt, no caption column
            (kit.management(2, mark=True), ['    - {text: "Management :", row: 2}', '    - {text: "", name: "t_mgt", row: 2}']),
            (kit.area(3), ['    - {text: "Rural / Urban :", row: 3}', '    - {expression: ' + kit.q(kit.AREA) + ', name: "rururb_c", row: 3}']),
            # a family that spells a label its own way gives it; what stands beside it is the kit's
            (kit.state(1, "StatName", label="State  :"), ['    - {text: "State  :", row: 1}', '    - {column: "StatName", row: 1}']),
            (kit.category(2, "SchCat_Desc", label="Category  :"), ['    - {text: "Category  :", row: 2}', '    - {column: "SchCat_Desc", row: 2}']),
            (kit.management(2, mark=True, label="Management  :"), ['    - {text: "Management  :", row: 2}', '    - {text: "", name: "t_mgt", row: 2}']),
            (kit.area(5, format="[general]", label="Rural/Urban :"),
             ['    - {text: "Rural/Urban :", row: 5}', '    - {expression: ' + kit.q(kit.AREA) + ', name: "rururb_c", format: "[general]", row: 5}']),
        ]
        for got, want in cases:
            with self.subTest(want=want[0]):
                self.assertEqual(got if isinstance(got, list) else [got], want)

    def test_the_header_picture_takes_the_first_line(self):
        # every line moves down one, an object without a row included; the lines a heading spans
        # down (rows) stay as they are
        got = kit.under_picture([kit.table_no(), obj(text="Title", row=1),
                                 obj(text="Social Category", row=4, rows=2, over="item")])
        self.assertEqual(got, ['    - {picture: "Karvo2010_RepHeader_Wide.bmp", name: "header_p", row: 0}',
                               '    - {text: "Table No. :", name: "t_tableno", row: 1}',
                               '    - {text: "Title", row: 2}',
                               '    - {text: "Social Category", row: 5, rows: 2, over: item}'])

    def test_footer_names_the_version(self):
        self.assertEqual(kit.footer("TAVO@K")[2], '    - {text: "TAVO@K", name: "ver_t"}')


class Texts(unittest.TestCase):
    def test_spaced_titles(self):
        cases = [("Transition Rate", 3, "T r a n s i t i o n   R a t e"),
                 ("Repeaters by Class", 4, "R e p e a t e r s    b y    C l a s s"),
                 ("EGS", 3, "E G S"),
                 # blanks between words count once
                 ("Gender  Distribution ", 3, "G e n d e r   D i s t r i b u t i o n")]
        for title, gap, want in cases:
            with self.subTest(title=title):
                self.assertEqual(kit.spaced(title, gap), want)

    def test_a_class_in_roman_numerals(self):
        for n, want in [(1, "I"), (4, "IV"), ("9", "IX"), (12, "XII")]:
            with self.subTest(n=n):
                self.assertEqual(kit.roman(n), want)
        for n in (0, 13):   # no class 0 (a list starting with "" read one off), none past XII
            with self.subTest(n=n), self.assertRaises(SystemExit):
                kit.roman(n)
        # the one list of numerals: no generator keeps its own
        import re
        here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        for f in sorted(os.listdir(here)):
            if f.endswith(".py") and f != "tabular.py":
                with open(os.path.join(here, f), encoding="utf-8") as fh:
                    with self.subTest(script=f):
                        self.assertIsNone(re.search(r'"I",\s*"II",\s*"III"', fh.read()))

    def test_a_line_break_is_the_escape(self):
        cases = [("Primary with" + kit.BR + "Upper Primary", '"Primary with\\rUpper Primary"'),
                 ('say "a"' + kit.BR, '"say \\"a\\"\\r"'),
                 ("C:\\r", '"C:\\\\r"')]  # a backslash in a text stays a backslash
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(kit.q(text), want)
                self.assertNotIn("\r", kit.q(text))


class Arguments(unittest.TestCase):
    def test_names(self):
        cases = [
            ({}, ("iimgt_array", "number list"), "TMgt"),
            ({}, ("isyear-2", "string"), "Y2"),
            ({"loc": "TCode"}, ("left(isdistcd,2)", "string"), "TCode"),
            ({}, ("left(isdistcd,2)", "string"), None),
            ({"renamed": {"prevyear": "PYear"}}, ("prevyear", "string"), "PYear"),
            # outside `only`, a string value is the place passed first
            ({"loc": "TDistCd", "only": ("iicat",)}, ("isblk", "string"), "TDistCd"),
            ({"only": ("iicat",)}, ("iirur", "number"), None),
        ]
        for kw, (value, typ), want in cases:
            with self.subTest(kw=kw, value=value):
                self.assertEqual(kit.names(**kw)(value, typ), want)

    def test_a_value_no_layout_reads_stops_the_build(self):
        leaf = leaves.Leaf(1, "0", "plain", "b", "b_Dst", (("isyear", "string"), ("gimystery", "number")), "")
        with self.assertRaises(SystemExit):
            leaves.arguments([leaf], kit.names())


class ArgumentTable(unittest.TestCase):
    """The dispatchers' argument table (tavo_leaves args) against the leaves of every dispatcher
    and against the kit's names."""

    @staticmethod
    def pattern(value):
        import re
        return re.compile(re.escape(value).replace("K", r"\d+") + "$")

    def test_every_leaf_passes_a_value_of_the_table_with_its_type(self):
        kinds = [(self.pattern(value), typ) for _, value, typ, _, _ in leaves.argument_kinds()]
        stems = sorted(f[:-4] for f in os.listdir(leaves.folder()) if f.endswith(".tsv"))
        tables = [s for s in stems if s not in ("args", "catalogue", "predesigned_catalogue", "codes")]
        self.assertIn("sch", tables)
        self.assertIn("legacy", tables)
        for stem in tables:
            for leaf in leaves.read(stem):
                for value, typ in leaf.args:
                    with self.subTest(table=stem, layout=leaf.layout, value=value):
                        types = [t for p, t in kinds if p.match(value)]
                        self.assertEqual(types, [typ])

    def test_the_kit_binds_each_value_as_the_table_names_it(self):
        rows = leaves.argument_kinds()
        for kind, value, typ, name, _ in rows:
            for n in ("1", "2", "3", "4") if "K" in value else ("",):
                v, want = value.replace("K", n), name.replace("K", n)
                if want == "-": continue
                with self.subTest(kind=kind, value=v):
                    self.assertEqual(kit.arg_name(v), want)
        # and the kit names no value that no dispatcher passes
        values = [self.pattern(value) for _, value, _, _, _ in rows]
        for v in kit.ARGS:
            with self.subTest(value=v):
                self.assertTrue(any(p.match(v) for p in values))

    def test_a_filter_is_the_kits(self):
        filters = {kind: f for kind, _, _, _, f in leaves.argument_kinds()}
        self.assertEqual(filters["Cat"].replace("{column}", "k.SchCat"), kit.code_filter("TCat", "k.SchCat"))
        self.assertEqual(filters["MgtList"].replace("{column}", "m.SchMgt"), kit.mgt_filter("m.SchMgt", group=True))
        self.assertEqual(filters["Rur"].replace("{column}", "k.RurUrb"), kit.code_filter("TRur", "k.RurUrb"))


class Places(unittest.TestCase):
    def test_place_text(self):
        cases = [("TDistCd", "district", "COALESCE('District : ' || (SELECT MAX(x.DistName) FROM KARVO_District x "
                                          "WHERE x.DistCd = :TDistCd), 'All Districts')"),
                 ("TBlkCd", "district of block", "COALESCE('District : ' || (SELECT MAX(x.DistName) FROM KARVO_District x "
                                                  "WHERE x.DistCd = SUBSTR(:TBlkCd, 1, 4)), 'All Districts')")]
        for arg, kind, want in cases:
            with self.subTest(kind=kind):
                self.assertEqual(kit.place_text(arg, kind), want)
        self.assertEqual(kit.place_text("TLoc").count("SELECT MAX"), 4)


class Writer(unittest.TestCase):
    HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    def test_a_file_is_the_stamp_of_its_script_then_its_text(self):
        # a generator of its own, run as the build runs one: the root its argument, from any folder
        with tempfile.TemporaryDirectory() as d:
            script = os.path.join(d, "mine.py")
            with open(script, "w", encoding="utf-8") as fh:
                fh.write(f"import sys\nsys.path.insert(0, {self.HERE!r})\nimport tabular as kit\n"
                         "print(kit.write('viewmaker', 'dw_mine', ['name: dw_mine', 'title: \"Caf\\u00e9\"']))\n"
                         "kit.write('host', 'mine', 'index: []\\n', ext='.families')\n")
            import subprocess
            out = subprocess.run([sys.executable, script, "--x", os.path.join(d, "root")], cwd=d, check=True,
                                 capture_output=True, text=True, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1",
                                                                 TAVO_LEAVES=os.path.abspath(leaves.folder())))
            path = os.path.join(d, "root", "viewmaker", "dw_mine.yaml")
            self.assertEqual(out.stdout.strip(), path)
            with open(path, "rb") as fh:
                self.assertEqual(fh.read(), b"# Generated by scripts/layouts/mine.py: edit the script, not this file.\n"
                                            b"name: dw_mine\ntitle: \"Caf\xc3\xa9\"\n")
            with open(os.path.join(d, "root", "host", "mine.families"), "rb") as fh:
                self.assertEqual(fh.read().split(b"\n")[1:], [b"index: []", b""])

    def test_no_generator_writes_a_file_itself(self):
        # every generated file goes through kit.write; generate.py only touches its stamp file
        import re
        opens = re.compile(r"""open\([^\n]*["'][wax]b?\+?["']""")
        for f in sorted(os.listdir(self.HERE)):
            if f.endswith(".py") and f not in ("tabular.py", "generate.py"):
                with open(os.path.join(self.HERE, f), encoding="utf-8") as fh:
                    text = fh.read()
                with self.subTest(script=f):
                    self.assertIsNone(opens.search(text))


class Levels(unittest.TestCase):
    def test_the_place_of_each_level(self):
        cases = [
            (kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"), "JOIN KARVO_District d ON d.DistCd = SUBSTR(k.SchCd, 1, 4)"),
            (kit.join("allblk", "k.BlkCd"), "JOIN KARVO_Block b ON b.BlkCd = k.BlkCd"),
            (kit.join("cls", "k.CluCd", alias="cl", outer=True), "LEFT JOIN KARVO_Cluster cl ON cl.CluCd = k.CluCd"),
            (kit.join("pan", "s.PanCd"), "JOIN KARVO_Panchayat p ON p.PanCd = s.PanCd"),
            (kit.source("dst"), "KARVO_District d"),
            (kit.source("cls", alias="p"), "KARVO_Cluster p"),
            (kit.code("blk", "k.SchCd"), "SUBSTR(k.SchCd, 1, 6)"),
            (kit.code("vil", "p.BVHCode"), "SUBSTR(p.BVHCode, 1, 9)"),
            (kit.name("sch"), "s.SchName"),
            (kit.caption("cls"), "Cluster :"),
            (kit.place("blk"), ("Block :", "BlkName")),
            (kit.grouping("dst"), ("DistCd", "District :", "DistName")),
            (kit.grouping("blk", by="BlkName"), ("BlkName", "Block :", "BlkName")),
        ]
        for got, want in cases:
            with self.subTest(want=want):
                self.assertEqual(got, want)
        with self.assertRaises(SystemExit):   # a cluster's code is a column of its own
            kit.code("cls", "k.SchCd")

    def test_no_generator_writes_a_place_join_itself(self):
        import re
        here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        own = re.compile(r"JOIN KARVO_(District|Block|Cluster|School|Village|Panchayat)\b")
        # a place table with its alias after a FROM or in a list of sources ("KARVO_Block b",
        # a comma join): the kit's source(level); a lookup of one table (an alias then WHERE) is
        # no join
        named = re.compile(r"""(?:\bFROM\s+|["'],?\s*)KARVO_(District|Block|Cluster|School|Village|Panchayat)"""
                           r"""\s+(?!WHERE\b)[a-z]\w*\b(?!\s+WHERE\b)""")
        for f in sorted(os.listdir(here)):
            if f.endswith(".py") and f != "tabular.py":
                with open(os.path.join(here, f), encoding="utf-8") as fh:
                    text = fh.read()
                with self.subTest(script=f):
                    self.assertIsNone(own.search(text))
                    self.assertIsNone(named.search(text))


class CodeTables(unittest.TestCase):
    def test_read_from_the_census_tables(self):
        self.assertEqual(kit.codes("management")[0], (0, "All Managements"))
        self.assertEqual(kit.code_text("category", 3), "Primary with Upper Primary and Secondary/Higher Secondary")
        self.assertEqual([c for c, _ in kit.codes("water")], [1, 2, 3, 4, 5, 9])

    def test_category_headings_keep_the_code_tables_words(self):
        short = [("Secondary/Higher Secondary", "Sec./H.Sec."), ("Secondary", "Sec.")]
        heads = dict(kit.category_heads(short=short))
        self.assertEqual(list(heads), [1, 2, 3, 4, 5, 6, 7, 9])
        self.assertEqual(heads[3], "Primary with Upper Primary and Sec./H.Sec.")
        self.assertEqual(heads[7], "Upper Primary with Sec.")
        self.assertEqual(kit.category_heads(lines={2: "Primary with|Upper Primary"}, only=(2,)),
                         [(2, "Primary with" + kit.BR + "Upper Primary")])
        self.assertEqual(kit.category_heads(own={1: "Primary"}, only=(1, 9)), [(1, "Primary"), (9, "No Response")])
        with self.assertRaises(SystemExit):   # a line break may not change a word
            kit.category_heads(lines={2: "Primary with|Upper Prim."})

    def test_the_media_are_the_census_table(self):
        media = dict(kit.codes("medium"))
        self.assertEqual((media[1], media[7], media[29], media[98]), ("Assamese", "konkani", "French", "No response"))
        # no generator keeps a list of the media of its own
        here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        for f in sorted(os.listdir(here)):
            if f.endswith(".py"):
                with open(os.path.join(here, f), encoding="utf-8") as fh:
                    with self.subTest(script=f):
                        self.assertNotIn("Assamese", fh.read())

    def test_a_missing_table_stops_the_build(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "codes.tsv"), "w") as fh:
                fh.write("table\tcode\ttext\nwater\t1\tHand Pump\n")
            old = os.environ.get("TAVO_LEAVES")
            os.environ["TAVO_LEAVES"] = d
            try:
                self.assertEqual(kit.codes("water"), [(1, "Hand Pump")])
                with self.assertRaises(SystemExit):
                    kit.codes("media")
            finally:
                os.environ["TAVO_LEAVES"] = old


class HeldYears(unittest.TestCase):
    def test_a_year_not_held_is_empty_and_named_a_year_held_keeps_its_zero(self):
        import sqlite3
        years = [":A", ":B", ":C"]
        held = lambda y: f"EXISTS (SELECT 1 FROM t WHERE y = {y})"
        sql = ("SELECT " + ", ".join(kit.if_held(i, f"SUM(CASE WHEN y = {y} THEN n ELSE 0 END)")
                                     for i, y in enumerate(years)) +
               ", " + kit.not_held(years, oldest_first=[2, 1, 0]) + " FROM t " + kit.held_years(years, held) +
               " GROUP BY " + ", ".join(kit.held_group(years)))
        db = sqlite3.connect(":memory:")
        db.execute("CREATE TABLE t (y TEXT, n INTEGER)")
        db.execute("INSERT INTO t VALUES ('2012-13', 0)")
        for args, want in [({"A": "2012-13", "B": "2011-12", "C": "2010-11"}, (0, None, None, "2010-11, 2011-12")),
                           ({"A": "2012-13", "B": "2012-13", "C": "2012-13"}, (0, 0, 0, ""))]:
            self.assertEqual(db.execute(sql, args).fetchone(), want)
        line = kit.not_held_line(1)
        self.assertIn("name: \"not_held_t\"", line)
        self.assertIn("visible: \"Len(not_held) > 0\"", line)


if __name__ == "__main__":
    unittest.main()
