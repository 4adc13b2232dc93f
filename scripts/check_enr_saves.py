#!/usr/bin/env python3
# Counts the figures of six enrolment reports again from the census rows, in Python, and
# compares them with the rows `tavo anarep` saves as SQL: the summaries by stage and by class of
# 2012-13 (codes 1 and 3, the blocks of a district), the schools with 60 pupils or more a
# classroom (code 7), the grade-wise flow rates of grades I-V (code 10), the under- and over-age
# children of 2012-13 (code 11, the blocks) and the examination results of 2012-13 (code 15, every
# district). Every saved count must equal the count made here;
# the script prints each report's rows and cells compared and exits 1 at the first difference.
#   check_enr_saves.py TAVO DB [DISTRICT]
# TAVO is the program (build/app/tavo); DB a compiled census (a SQLite file, or a PostgreSQL
# connect string, read through psql) of 2011-12 and 2012-13, for example:
#   build/app/tavo demo-db /tmp/demo.db --schools 600
#   build/app/tavo compile --db /tmp/demo.db --year 2011-12 --all --yes   (and 2012-13)
import os, re, sqlite3, subprocess, sys, tempfile
from collections import defaultdict

TAVO, DB = sys.argv[1], sys.argv[2]
DISTRICT = sys.argv[3] if len(sys.argv) > 3 else "2301"
PG = "=" in DB


def query(sql):
    """The rows of a SELECT over the census, every value as text ('' for null)."""
    if PG:
        out = subprocess.run(["psql", DB, "-At", "-F", "\t", "-c", sql], check=True, capture_output=True, text=True).stdout
        return [line.split("\t") for line in out.splitlines()]
    con = sqlite3.connect(DB)
    try:
        return [["" if v is None else str(v) for v in r] for r in con.execute(sql)]
    finally:
        con.close()


def num(v):
    return float(v) if v not in ("", None) else 0.0


def saved(args, name):
    """The rows `tavo anarep ARGS --save x.sql` writes: [{column: value text}]."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, name + ".sql")
        r = subprocess.run([TAVO, "anarep", "--db", DB, "--cat", "2"] + args + ["--save", path],
                           capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"tavo anarep {' '.join(args)}: exit {r.returncode}\n{r.stdout}{r.stderr}")
        rows = []
        for line in open(path, encoding="utf-8"):
            m = re.match(r"INSERT INTO \S+ \((.*?)\) VALUES \((.*)\);$", line.strip())
            if not m: continue
            cols = [c.strip() for c in m.group(1).split(",")]
            vals = [v.strip().strip("'") for v in re.findall(r"'(?:[^']|'')*'|[^,]+", m.group(2))]
            rows.append(dict(zip(cols, vals)))
        return rows


def compare(what, mine, theirs, key_of, columns):
    """mine {key: {column: number}} against the saved rows."""
    cells = 0
    keys = set()
    for row in theirs:
        k = key_of(row)
        keys.add(k)
        if k not in mine:
            sys.exit(f"{what}: the saved row {k} is not counted here")
        for c in columns:
            if abs(num(row[c.lower()]) - mine[k].get(c, 0)) > 1e-9:
                sys.exit(f"{what}: {k} {c} saved {row[c.lower()]}, counted {mine[k].get(c, 0)}")
            cells += 1
    missing = set(k for k, v in mine.items() if any(v.values())) - keys
    if missing:
        sys.exit(f"{what}: rows counted here but not saved: {sorted(missing)[:5]}")
    print(f"{what}: {len(theirs)} rows, {cells} cells agree")


def open_schools(table, year, place=None):
    """The schools of the district (or of `place`, "" for every district) open in the year's
    register (a null status is not open)."""
    place = DISTRICT if place is None else place
    return {r[0] for r in query(f"SELECT SchCd FROM {table} WHERE Ac_Year = '{year}' AND SchStatus = 0 "
                                f"AND SchCd LIKE '{place}%'")}


COUNTS = ["CPP_B", "CPP_G"] + [f"C{n}_{s}" for n in range(1, 13) for s in "BG"]


def item_sums(year, groups, place_of):
    """The sums of every class of the 2012 form's item rows of `groups` of the district's open
    schools by (place_of(school code), item group, category), and the schools of each place."""
    schools = open_schools("KARVO_Master", year)
    mine = defaultdict(lambda: defaultdict(float))
    per_place = defaultdict(set)
    for r in query(f"SELECT SchCd, ItemIdGroup, CasteId, {', '.join(COUNTS)} FROM KARVO_Enrolment09 "
                   f"WHERE Ac_Year = '{year}' AND ItemIdGroup IN ({', '.join(map(str, groups))})"):
        if r[0] not in schools: continue
        k = (place_of(r[0]), str(int(num(r[1]))), str(int(num(r[2]))))
        per_place[k[0]].add(r[0])
        for c, v in zip(COUNTS, r[3:]):
            mine[k][c] += num(v)
    return mine, per_place


def by_item(place):
    return lambda r: (r[place], str(int(num(r["itemidgroup"]))), str(int(num(r["casteid"]))))


def summary_by_stage():
    year = "2012-13"
    mine, per_block = item_sums(year, (1, 2), lambda sch: sch[:6])
    for k in mine:
        mine[k]["TotSch"] = len(per_block[k[0]])
    rows = saved(["--code", "1", "--year", year, "--level", "1", "--district", DISTRICT], "summary")
    compare("code 1 (dw_rep_enrsummarybystage_blk)", mine, rows, by_item("blkcd"), COUNTS + ["TotSch"])


def summary_by_class():
    """Code 3's blocks: item groups 0 (the sections), 1 (the social categories) and 2 (the Muslim
    pupils), the block by its name."""
    year = "2012-13"
    blocks = {r[0]: r[1] for r in query("SELECT BlkCd, BlkName FROM KARVO_Block")}
    mine, _ = item_sums(year, (0, 1, 2), lambda sch: blocks[sch[:6]])
    rows = saved(["--code", "3", "--year", year, "--level", "1", "--district", DISTRICT], "byclass")
    compare("code 3 (dw_rep_enrsummary_blk)", mine, rows, by_item("blkname"), COUNTS)


def crowded():
    year = "2011-12"
    schools = open_schools("KARVO_KeyVar", year)
    crowded = set()
    for sch, b, g, rooms in query(f"SELECT SchCd, Enr_B, Enr_G, Tot_Cls FROM KARVO_R_AnaRepByMCR WHERE Ac_Year = '{year}'"):
        if sch in schools and num(rooms) > 0 and num(b) + num(g) >= 60 * num(rooms):
            crowded.add(sch)
    stages = [("C1To5", 1, 5), ("C6To8", 6, 8), ("1To8", 1, 8)]
    cols = [f"C{n}_Tot{s}" for n in range(1, 9) for s in "BG"]
    blocks = {r[0]: r[1] for r in query(f"SELECT BlkCd, BlkName FROM KARVO_Block")}
    mine = defaultdict(lambda: defaultdict(float))
    for r in query(f"SELECT SchCd, {', '.join(cols)} FROM KARVO_TotEnrolment WHERE Ac_Year = '{year}'"):
        if r[0] not in crowded: continue
        v = dict(zip(cols, map(num, r[1:])))
        k = blocks[r[0][:6]]
        for st, a, z in stages:
            for s in "BG":
                mine[k][f"Tot_{st}{s}"] += sum(v[f"C{n}_Tot{s}"] for n in range(a, z + 1))
            mine[k][f"Tot_{st}"] = mine[k][f"Tot_{st}B"] + mine[k][f"Tot_{st}G"]
    rows = saved(["--code", "7", "--year", year, "--level", "1", "--district", DISTRICT], "crowded")
    compare("code 7 (dw_rep_enrinschscr602010_blk)", mine, rows, lambda r: r["blkname"],
            [f"Tot_{st}{s}" for st, _, _ in stages for s in ("B", "G", "")])


def flow_rates():
    year, prev = "2012-13", "2011-12"
    schools = open_schools("KARVO_KeyVar", year)
    blocks = {r[0]: r[1] for r in query("SELECT BlkCd, BlkName FROM KARVO_Block")}
    mine = defaultdict(lambda: defaultdict(float))
    cols = [f"C{n}_{s}" for n in range(1, 9) for s in "BG"]
    # the enrolment of both years from the 2009 form's social categories (item group 1)
    for r in query(f"SELECT SchCd, Ac_Year, {', '.join(cols)} FROM KARVO_Enrolment09 "
                   f"WHERE ItemIdGroup = 1 AND Ac_Year IN ('{year}', '{prev}')"):
        if r[0] not in schools: continue
        when = "Cur" if r[1] == year else "Prv"
        k = blocks[r[0][:6]]
        for c, v in zip(cols, r[2:]):
            n, s = c[1:].split("_")
            mine[k][f"C{n}_Enr{s}_{when}"] += num(v)
            mine[k][f"C{n}_EnrT_{when}"] += num(v)
    for r in query(f"SELECT SchCd, {', '.join(cols)} FROM KARVO_Repeaters09 WHERE ItemIdGroup = 1 AND Ac_Year = '{year}'"):
        if r[0] not in schools: continue
        k = blocks[r[0][:6]]
        for c, v in zip(cols, r[1:]):
            n, s = c[1:].split("_")
            mine[k][f"C{n}_Rep_{s}"] += num(v)
            mine[k][f"C{n}_Rep_T"] += num(v)
    names = [f"C{n}_{m}" for n in range(1, 9) for m in
             ("EnrB_Cur", "EnrG_Cur", "EnrT_Cur", "EnrB_Prv", "EnrG_Prv", "EnrT_Prv", "Rep_B", "Rep_G", "Rep_T")]
    for v in mine.values():
        for m in ("EnrB_Cur", "EnrG_Cur", "EnrT_Cur", "EnrB_Prv", "EnrG_Prv", "EnrT_Prv", "Rep_B", "Rep_G", "Rep_T"):
            v[f"C1To5_{m}"] = sum(v[f"C{n}_{m}"] for n in range(1, 6))
        for m in ("EnrB_Cur", "EnrG_Cur", "EnrT_Cur"):
            v[f"C2To6_{m}"] = sum(v[f"C{n}_{m}"] for n in range(2, 7))
    names += [f"C1To5_{m}" for m in ("EnrB_Cur", "EnrT_Prv", "Rep_T")] + ["C2To6_EnrT_Cur"]
    rows = saved(["--code", "10", "--year", year, "--level", "1", "--district", DISTRICT, "--yes"], "flow")
    compare("code 10 (dw_rpt_droprate2010_blk)", mine, rows, lambda r: r["blkname"], names)


def under_over_age():
    # the all-categories rows by single age: classes 1-5 under 6 and over 10, 6-8 under 11 and over 14
    year = "2012-13"
    schools = open_schools("KARVO_Master", year)
    bands = [("UnAge_Pr", lambda a: a < 6, range(1, 6)), ("OvAge_Pr", lambda a: a > 10, range(1, 6)),
             ("UnAge_UPr", lambda a: a < 11, range(6, 9)), ("OvAge_UPr", lambda a: a > 14, range(6, 9))]
    cols = [f"C{n}{s}" for n in range(1, 9) for s in "BG"]
    mine = defaultdict(lambda: defaultdict(float))
    for r in query(f"SELECT SchCd, AgeId, {', '.join(cols)} FROM KARVO_EnrAgeByCaste "
                   f"WHERE Ac_Year = '{year}' AND CasteId = 0"):
        if r[0] not in schools: continue
        v = dict(zip(cols, map(num, r[2:])))
        for stem, within, classes in bands:
            for s in "BG":
                mine[r[0][:6]][f"{stem}_{s}"] += sum(v[f"C{n}{s}"] for n in classes) if within(num(r[1])) else 0
    rows = saved(["--code", "11", "--year", year, "--level", "1", "--district", DISTRICT], "ages")
    compare("code 11 (dw_rep_enrundover2012_blk)", mine, rows, lambda r: r["blkcd"],
            [f"{stem}_{s}" for stem, _, _ in bands for s in "BG"])


def exam_results():
    # every district's open schools, a row per district and item of the 2009 form
    year = "2012-13"
    schools = open_schools("KARVO_KeyVar", year, "")
    cols = [f"C{g}{s}_{c}" for c in ("GEN", "SC", "ST", "OBC", "Min") for g in (5, 8) for s in "BG"]
    mine = defaultdict(lambda: defaultdict(float))
    for r in query(f"SELECT SchCd, ItemId, {', '.join(cols)} FROM KARVO_Examination09 WHERE Ac_Year = '{year}'"):
        if r[0] not in schools: continue
        for c, v in zip(cols, r[2:]):
            mine[(r[0][:4], str(int(num(r[1]))))][c] += num(v)
    rows = saved(["--code", "15", "--year", year, "--level", "0"], "exam")
    compare("code 15 (dw_rep_examresult2010_dst)", mine, rows, lambda r: (r["distcd"], str(int(num(r["itemid"])))), cols)


summary_by_stage()
summary_by_class()
crowded()
flow_rates()
under_over_age()
exam_results()
