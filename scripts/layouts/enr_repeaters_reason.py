#!/usr/bin/env python3
# Writes the layouts of repeaters by class and reason (dw_rep_enrrepeaters): for each place, a
# line per class I to VIII and a line of the eight classes together, with the repeaters who
# failed, were long absent or were re-admitted, the repeaters in all and the enrolment of the
# class (KARVO_TotEnrolment), by sex. Members: "_state" (the state, one place), "_dst" (the
# districts), "_blk" (the blocks of the district TDistCd), "_cls" (the clusters of the block
# TBlkCd), each with its management group's "_g".
#
# The state and district lists serve the years up to 2009-10 only and read the older table of
# repeaters (KARVO_Repeaters); the block and cluster lists serve every year, so after 2009-10
# they read the reasons of the 2009 census form (KARVO_Repeaters09, item group 3: 1 failed,
# 2 long absence, 3 re-admitted).
#   enr_repeaters_reason.py ROOT    writes ROOT/viewmaker/<name>.yaml (the block and cluster
#   lists, which the host holds, ROOT/host/<name>.yaml)
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import BR, obj
import enr_common as ec

STEM = "dw_rep_enrrepeaters"
CLASSES = range(1, 9)
REASONS = [("FAIL", "Fail", 1, "Failures"), ("ABS", "Abs", 2, "Long Absentees"), ("READ", "Read", 3, "Re-Admissions")]
TITLE = "R e p e a t e r s   b y  C l a s s e s "
LAST_OLDER_YEAR = "2009-10"

LEVELS = {
    "state": dict(unit="StatName", head="Classes", level="( S t a t e   L e v e l  )", group=None, places=[]),
    "dst": dict(unit="DistName", head="Districts" + BR + "&& Class", level="( S t a t e   L e v e l  )", group=kit.place("dst"),
                places=[]),
    "blk": dict(unit="BlkName", head="Blocks" + BR + "&& Class", level="( D i s t r i c t   L e v e l  )", group=kit.place("blk"),
                places=[kit.place("dst")]),
    "cls": dict(unit="CluName", head="Clusters" + BR + "&& Class", level="( B l o c k   L e v e l  )", group=kit.place("cls"),
                places=[kit.place("dst"), kit.place("blk")]),
}


def reasons_source(level):
    # one row per school of the year: the older table up to 2009-10, the 2009 form's reasons after;
    # each arm reads the schools of the report's place only (the join takes no others: grouping
    # every school of the state cost SQLite several times the rows the report reads)
    place = {"blk": "p.DistCd = :TDistCd", "cls": "p.BlkCd = :TBlkCd"}[level]
    schools = f"SchCd IN (SELECT p.SchCd FROM KARVO_KeyVar p WHERE p.Ac_Year = :TYear AND {place})"
    older = ", ".join(f"C{k}_{r}{S}" for k in CLASSES for _, r, _, _ in REASONS for S in "BG")
    newer = ", ".join(f"SUM(CASE WHEN ItemId = {i} THEN COALESCE(C{k}_{S}, 0) ELSE 0 END) C{k}_{r}{S}"
                      for k in CLASSES for _, r, i, _ in REASONS for S in "BG")
    return [f"LEFT JOIN (SELECT SchCd, Ac_Year, {older} FROM KARVO_Repeaters",
            f"    WHERE Ac_Year = :TYear AND Ac_Year <= '{LAST_OLDER_YEAR}' AND {schools}",
            f"  UNION ALL SELECT SchCd, Ac_Year, {newer} FROM KARVO_Repeaters09",
            f"    WHERE Ac_Year = :TYear AND Ac_Year > '{LAST_OLDER_YEAR}' AND ItemIdGroup = 3 AND {schools}",
            "    GROUP BY SchCd, Ac_Year) r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year"]


def layout(member, core, args):
    level = core
    L = LEVELS[level]
    if level == "state":
        sel = [("s.StatName", "StatName")]
        frm = ["FROM KARVO_KeyVar k", "JOIN KARVO_StatList s ON s.StatCd = SUBSTR(k.SchCd, 1, 2)",
               # the state counts the schools with both rows of the year
               "JOIN KARVO_Repeaters r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year",
               "JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year"]
    else:
        sel = [("d.StatName", "StatName"), ("d.DistCd", "DistCd"), ("d.DistName", "DistName")]
        frm = ["FROM KARVO_KeyVar k", kit.join("dst", "k.DistCd")]
        if level == "dst":
            frm.append("LEFT JOIN KARVO_Repeaters r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year")
        else:
            frm += reasons_source(level)
        frm.append("LEFT JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year")
        if level in ("blk", "cls"):
            sel += [("b.BlkCd", "BlkCd"), ("b.BlkName", "BlkName")]
            frm.append(kit.join("blk", "k.BlkCd"))
        if level == "cls":
            sel += [("c.CluCd", "CluCd"), ("c.CluName", "CluName")]
            frm.append(kit.join("cls", "k.CluCd"))
    caps = ec.captions(args)
    figures = []
    for k in CLASSES:
        for R, r, _, _ in REASONS:
            figures += [(f"SUM(COALESCE(r.C{k}_{r}{S}, 0))", f"C{k}_{R}{S}") for S in "BG"]
        figures += [(f"SUM(COALESCE(e.C{k}_Tot{S}, 0))", f"C{k}_Enr{S}") for S in "BG"]
    # closed schools are left out (a null status counts as closed)
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    if level == "blk": where.append("k.DistCd = :TDistCd")
    if level == "cls": where.append("k.BlkCd = :TBlkCd")
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    # computed: each class's repeaters in all, and the eight classes together
    computed = []
    for k in CLASSES:
        for S in "BG":
            computed.append((f"c{k}_totrep{S.lower()}", " + ".join(f"c{k}_{R.lower()}{S.lower()}" for R, _, _, _ in REASONS), None))
        computed.append((f"c{k}_totrep", f"c{k}_totrepb + c{k}_totrepg", None))
    kinds = [R.lower() for R, _, _, _ in REASONS] + ["enr"]
    for x in kinds:
        for s in "bg":
            computed.append((f"tot_{x}{s}", " + ".join(f"c{k}_{x}{s}" for k in CLASSES), None))
    for s in "bg":
        computed.append((f"tot_totrep{s}", " + ".join(f"c{k}_totrep{s}" for k in CLASSES), None))
    computed.append(("tot_totrep", "tot_totrepb + tot_totrepg", None))

    def line(k):
        # the cells of class k's line (k None: the eight classes), in grid order
        p = f"c{k}_" if k else "tot_"
        out = []
        for R, _, _, _ in REASONS:
            out += [p + R.lower() + s for s in "bg"]
        out += [p + "totrepb", p + "totrepg", p + "totrep", p + "enrb", p + "enrg"]
        return out
    grid = ["line", "fail_b", "fail_g", "abs_b", "abs_g", "read_b", "read_g", "rep_b", "rep_g", "rep_t", "enr_b", "enr_g"]

    h, row = ec.header(TITLE, args, "StatName", level_text=L["level"], places=L["places"], area_text="Rural/Urban :")
    h.append(obj(text="[AREP-ENRRPTRBYCLS]", name="label_t", row=row)); row += 1
    h.append(obj(text=L["head"], row=row, rows=2, over="line"))
    for i, (_, _, _, text) in enumerate(REASONS):
        h.append(obj(text=text, row=row, over=[grid[1 + 2 * i], grid[2 + 2 * i]]))
    h += [obj(text="Total Repeaters", row=row, over=["rep_b", "rep_t"]), obj(text="Total Enrolment", row=row, over=["enr_b", "enr_g"])]
    for g in grid[1:]:
        h.append(obj(text={"b": "Boys", "g": "Girls", "t": "Total"}[g[-1]], row=row + 1, over=g))
    detail = []
    for i, k in enumerate(list(CLASSES) + [None]):
        label = f"Class {kit.roman(k)}" if k else "Total"
        if i == 0:
            detail.append(obj(text=label, name="line"))
            detail += [obj(column=c, name=g, format="#,##0", align="right") for c, g in zip(line(k), grid[1:])]
        else:
            detail.append(obj(text=label, row=i, over="line"))
            detail += [obj(column=c, format="#,##0", align="right", row=i, over=g) for c, g in zip(line(k), grid[1:])]
    groups = None
    if L["group"]:
        text, col = L["group"]
        groups = [([{"dst": "DistCd", "blk": "BlkCd", "cls": "CluCd"}[level]], [obj(text=text), obj(column=col)], None)]
    sort = {"state": "StatName A", "dst": "DistCd A", "blk": "BlkCd A", "cls": "CluCd A"}[level]
    return ec.file_text(member, args, sql, columns, computed, grid, {"header": h, "detail": detail}, sort, groups)


def all_layouts():
    return [(n, "host" if core in ("blk", "cls") else "viewmaker", layout(n, core, args))
            for n, core, args in ec.members(STEM, ["state", "dst", "blk", "cls"])]


if __name__ == "__main__":
    for n, lib, text in all_layouts():
        kit.write(lib, n, text)
