#!/usr/bin/env python3
# Writes the layouts of the pupils with disabilities before 2012-13 (code 21, dw_rep_enrbydisb):
# "_state" (the state), "_dst" (the districts), "_blk" (the blocks of the district TDistCd), "_cls"
# (the clusters of the block TBlkCd), and the management group's "_g" of the first three.
#
# A row per place from the year's open schools (KARVO_KeyVar) with their enrolment
# (KARVO_TotEnrolment) and disabilities (KARVO_Disability) of the year, and the multiple
# disabilities of KARVO_Disability912 where a school has that row: per class I to VIII and sex the
# enrolment (cc1totb ...), the five kinds of the older form (c1blindb, c1deafb, c1orthob,
# c1mentalb, c1othb ...), speech (cc1dumbb ...) and multiple (cc1multib ...). Each place prints
# its grid: a line per kind, the pupils with disabilities and the enrolment, by class, sex and the
# totals of classes I-V and VI-VIII; then the share of each kind among the pupils with
# disabilities, and its share and theirs in the enrolment, both sexes together (0.00 where there
# is no pupil to share among).
#   enr_disability.py ROOT    writes ROOT/viewmaker/<name>.yaml (the block and cluster lists,
#   which the host holds, ROOT/host/<name>.yaml)
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec
import enr_grids as eg

STEM = "dw_rep_enrbydisb"
TITLE = "S t u d e n t s   w i t h    D i s a b i l i t i e s"
SUBTITLE = {"state": "( S t a t e    L e v e l )", "dst": "( D i s t r i c t    L e v e l )",
            "blk": "( B l o c k    L e v e l )", "cls": "( C l u s t e r    L e v e l )"}
# (key, the result column of class n and sex s, the census column, the line's text)
KINDS = [("blind", "c{n}blind{s}", "x.C{n}_BLIND{S}", "In Seeing"),
         ("deaf", "c{n}deaf{s}", "x.C{n}_DEAF{S}", "In Hearing"),
         ("ortho", "c{n}ortho{s}", "x.C{n}_ORTHO{S}", "In Moving"),
         ("mental", "c{n}mental{s}", "x.C{n}_MENTAL{S}", "Mentally retarded"),
         ("oth", "c{n}oth{s}", "x.C{n}_OTH{S}", "Others"),
         ("dumb", "cc{n}dumb{s}", "x.C{n}_DUMB{S}", "In Speech"),
         ("multi", "cc{n}multi{s}", "y.C{n}MULTI{S}", "Multiple Type")]
CLASSES = range(1, 9)
RANGES = [("15", range(1, 6), "I - V "), ("17", range(6, 9), "VI - VIII  ")]


def guarded_share(num, den):
    # the layouts' own form: a share without pupils to share among is 0
    q = f"( {num} ) / ( {den} )"
    return f"If( IsNull( {q} ), 0, {q} ) * 100"


def layout(member, core, args):
    L_ = eg.LEVELS[core]
    statlist = core == "state" or args.grouped()
    sel, frm, where = eg.school_places(core, statlist)
    frm += ["JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year",
            "JOIN KARVO_Disability x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year",
            "LEFT JOIN KARVO_Disability912 y ON y.SchCd = k.SchCd AND y.Ac_Year = k.Ac_Year"]
    caps = ec.captions(args)
    figures = []
    for n in CLASSES:
        for S in "BG":
            figures.append((f"SUM(COALESCE(e.C{n}_TOT{S}, 0))", f"cc{n}tot{S.lower()}"))
            for _, name, src, _ in KINDS:
                figures.append((f"SUM(COALESCE({src.format(n=n, S=S)}, 0))", name.format(n=n, s=S.lower())))
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args) + where
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    def kind(key, n, s):
        return next(name for k, name, _, _ in KINDS if k == key).format(n=n, s=s)
    computed = []
    for n in CLASSES:
        for s in "bg":
            computed.append((f"c{n}{s}", " + ".join(kind(k, n, s) for k, _, _, _ in KINDS), None))
    for r, ns, _ in RANGES:
        for k, _, _, _ in KINDS:
            for s in "bg":
                computed.append((f"c{r}{k}{s}", " + ".join(kind(k, n, s) for n in ns), None))
        for s in "bg":
            computed.append((f"c{r}g{s}", " + ".join(f"c{n}{s}" for n in ns), None))
            computed.append((f"c{r}t{s}", " + ".join(f"cc{n}tot{s}" for n in ns), None))
    # the shares: of a kind among the pupils with disabilities (p_), of a kind and of them all in
    # the enrolment (e_), per class and range, both sexes together
    cols = [str(n) for n in CLASSES] + [r for r, _, _ in RANGES]
    for c in cols:
        rng = not c.isdigit() or len(c) > 1
        dis = f"c{c}gb + c{c}gg" if rng else f"c{c}b + c{c}g"
        enr = f"c{c}tb + c{c}tg" if rng else f"cc{c}totb + cc{c}totg"
        for k, _, _, _ in KINDS:
            num = f"c{c}{k}b + c{c}{k}g" if rng else f"{kind(k, c, 'b')} + {kind(k, c, 'g')}"
            computed.append((f"p_{k}_{c}", guarded_share(num, dis), "0.00"))
            computed.append((f"e_{k}_{c}", guarded_share(num, enr), "0.00"))
        computed.append((f"e_all_{c}", guarded_share(dis, enr), "0.00"))

    grid = ["item"] + [f"c_{c}{s}" for c in cols for s in "bg"]

    def counts(of):
        return {f"c_{c}{s}": (of(c, s), None) for c in cols for s in "bg"}
    rows = []
    for k, _, _, text in KINDS:
        rows.append((text, counts(lambda c, s, k=k: f"c{c}{k}{s}" if len(c) > 1 else kind(k, c, s))))
    rows.append(("Total students \rwith disabilties", counts(lambda c, s: f"c{c}g{s}" if len(c) > 1 else f"c{c}{s}")))
    rows.append(("Total enrolment", counts(lambda c, s: f"c{c}t{s}" if len(c) > 1 else f"cc{c}tot{s}")))
    first = ("Percentage of disability to total students with disabilities" if core == "state"
             else "Percentage of disabled students to total students with disabilities")
    rows.append((first, None))
    for k, _, _, text in KINDS:
        rows.append(("% " + text, {(f"c_{c}b", f"c_{c}g"): (f"p_{k}_{c}", "0.00") for c in cols}))
    rows.append(("Percentage of disabled students to total enrolment", None))
    for k, _, _, text in KINDS:
        rows.append(("% " + text, {(f"c_{c}b", f"c_{c}g"): (f"e_{k}_{c}", "0.00") for c in cols}))
    rows.append(("% Over all", {(f"c_{c}b", f"c_{c}g"): (f"e_all_{c}", "0.00") for c in cols}))
    detail = eg.lines(rows, grid)

    h, row = ec.header(TITLE, args, "StatName", state_text="State  : ", subtitle=SUBTITLE[core], places=L_["places"],
                       area_text="Rural/Urban :", year_text="Year:")
    h.append(obj(text="E n r o l m e n t", row=row, rows=3, over="item"))
    h.append(obj(text="C l a s s e s", row=row, over=["c_1b", "c_8g"]))
    h.append(obj(text="Total", row=row, over=["c_15b", "c_17g"]))
    for c in cols:
        text = next((t for r, _, t in RANGES if r == c), None) or kit.roman(int(c))
        h.append(obj(text=text, row=row + 1, over=[f"c_{c}b", f"c_{c}g"]))
    h += [obj(text="Boys" if c.endswith("b") else "Girls", row=row + 2, over=c) for c in grid[1:]]
    groups = None
    if L_["group"]:
        groups = [([L_["unit"]], [obj(text=L_["group"]), obj(column=L_["unit"])], None)]
    return ec.file_text(member, args, sql, columns, computed, grid, {"header": h, "detail": detail},
                        f"{L_['unit']} A", groups)


if __name__ == "__main__":
    eg.write_family(STEM, layout, ["state", "dst", "blk", "cls"])
