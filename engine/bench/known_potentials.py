#!/usr/bin/env python3
"""Flow files whose least-squares potentials are known exactly, and a check of what varnel
prints against them.

  known_potentials.py make <family> <nodes> <scale> <seed> <flow file>
  known_potentials.py check <flow file> <varnel output> [x1,x2]

The potentials are chosen first, as whole multiples of 2^-s of at most `scale` in size (or
along a pendant path, steps of 2,500 to 7,500 for the family core-tail with scale 0), s chosen
so that they fill about 50 of a double's 53 bits and every step of the solve must round;
every flow is the exact difference of two of them, written exactly in decimal. The system is then consistent
and its minimum-norm solution is the chosen potentials less their mean, a rational number
that is rounded here in exact integer arithmetic. `make` writes the chosen numerators to
<flow file>.truth; `check` counts the printed potentials (4 decimals, rounded half away from
zero, after the stretch onto x1,x2 when given) that differ from the correctly rounded truth,
forgiving a truth within 1e-6 of a rounding boundary.

Families: path, ladder, well-mixed, core-tail (5-node complete core, pendant path),
mixed-tail (a well-mixed core of 2% of the nodes, pendant path of the rest), and
core-tail-decimal: core-tail with potentials in thousandths, so that the flows as read are
rounded to doubles and the system is no longer consistent; its exact least-squares solution
is computed here from the doubles read (the core, complete with unit arcs, has L⁺c = c/5;
the tail follows its flows exactly).
"""
import random
import sys
from fractions import Fraction

SHIFT = 10


def shift_for(scale):
    """Bits after the point that leave about 50 significant bits at the largest potential."""
    return max(0, 50 - max(scale, 1).bit_length())


def well_mixed_arcs(rng, first, count, arcs_per_node=5):
    arcs = [(first + v, first + rng.randrange(v)) for v in range(1, count)]
    while len(arcs) < arcs_per_node * count:
        a, b = rng.randrange(count), rng.randrange(count)
        if a != b:
            arcs.append((first + a, first + b))
    return arcs


def path_numerators(rng, start, count, low, high):
    values, value = [], start
    for _ in range(count):
        value += rng.randrange(low << SHIFT, (high << SHIFT) + 1)
        values.append(value)
    return values


def family(name, n, scale, rng):
    """Returns (numerators, arcs as (head, tail))."""
    unit = scale << SHIFT
    if name == "path":
        nums = [rng.randrange(-unit, unit + 1) for _ in range(n)]
        return nums, [(v + 1, v) for v in range(n - 1)]
    if name == "ladder":
        half = n // 2
        nums = [rng.randrange(-unit, unit + 1) for _ in range(2 * half)]
        arcs = [(v + 1, v) for v in range(half - 1)]
        arcs += [(half + v + 1, half + v) for v in range(half - 1)]
        arcs += [(half + v, v) for v in range(half)]
        return nums, arcs
    if name == "well-mixed":
        nums = [rng.randrange(-unit, unit + 1) for _ in range(n)]
        return nums, well_mixed_arcs(rng, 0, n)
    if name == "core-tail":
        nums = [rng.randrange(-unit, unit + 1) for _ in range(5)]
        arcs = [(a, b) for a in range(5) for b in range(a)]
        low, high = (2500, 7500) if scale == 0 else (scale // 2, scale)
        tail = path_numerators(rng, nums[0], n - 5, low, high)
        nums += tail
        arcs += [(5, 0)] + [(5 + v + 1, 5 + v) for v in range(n - 6)]
        return nums, arcs
    if name == "mixed-tail":
        core = max(n // 50, 10)
        nums = [rng.randrange(-unit, unit + 1) for _ in range(core)]
        arcs = well_mixed_arcs(rng, 0, core)
        steps = max(1, (scale << SHIFT) // max(1, n - core))
        value = nums[0]
        for v in range(core, n):
            value += rng.randrange(1, 2 * steps + 1)
            nums.append(value)
            arcs.append((v, v - 1 if v > core else 0))
        return nums, arcs
    raise SystemExit(f"unknown family {name}")


def exact_text(numerator):
    """A multiple of 2^-SHIFT as exact decimal text."""
    sign = "-" if numerator < 0 else ""
    whole, frac = divmod(abs(numerator), 1 << SHIFT)
    digits = str(frac * 5**SHIFT).rjust(SHIFT, "0").rstrip("0")
    return f"{sign}{whole}" + (f".{digits}" if digits else "")


def make_decimal(n, seed, path):
    rng = random.Random(seed)
    nums = [rng.randrange(-10000, 10001) for _ in range(5)]
    value = nums[0]
    for _ in range(n - 5):
        value += rng.randrange(2500000, 7500001)
        nums.append(value)
    arcs = [(a, b) for a in range(5) for b in range(a)]
    arcs += [(5, 0)] + [(5 + v + 1, 5 + v) for v in range(n - 6)]
    write_flow_file(path, "core-tail-decimal", n, arcs,
                    (thousandths(nums[h] - nums[t]) for h, t in arcs))
    with open(path + ".truth", "w") as out:
        out.write("core-tail-decimal\n")


def write_flow_file(path, name, n, arcs, flow_texts):
    with open(path, "w") as out:
        out.write(f"[project]\nproject_name = {name};\n\n[nodes]\nnodes_names = ")
        out.write(", ".join(f"n{v}" for v in range(n)))
        out.write(";\n\n[arcs]\nheads = ")
        out.write(", ".join(f"n{h}" for h, _ in arcs))
        out.write(";\ntails = ")
        out.write(", ".join(f"n{t}" for _, t in arcs))
        out.write(";\nfvalues = ")
        out.write(", ".join(flow_texts))
        out.write(";\n")


def thousandths(value):
    sign = "-" if value < 0 else ""
    whole, frac = divmod(abs(value), 1000)
    return f"{sign}{whole}.{frac:03d}"


def decimal_truth(flow_path):
    """Exact least-squares potentials of a core-tail-decimal file, from the doubles read."""
    fields = {}
    for line in open(flow_path):
        if "=" in line:
            key, value = line.split("=", 1)
            fields[key.strip()] = value.strip().rstrip(";")
    names = fields["nodes_names"].split(", ")
    heads = [int(h[1:]) for h in fields["heads"].split(", ")]
    tails = [int(t[1:]) for t in fields["tails"].split(", ")]
    flows = [Fraction(float(f)) for f in fields["fvalues"].split(", ")]
    n = len(names)
    inflow = [Fraction(0)] * 5
    x = [Fraction(0)] * n
    for h, t, f in zip(heads, tails, flows):
        if h < 5 and t < 5:
            inflow[h] += f
            inflow[t] -= f
    for v in range(5):
        x[v] = inflow[v] / 5
    for h, t, f in zip(heads, tails, flows):
        if h >= 5:
            x[h] = x[t] + f
    mean = sum(x, Fraction(0)) / n
    return [value - mean for value in x]


def make(name, n, scale, seed, path):
    global SHIFT
    if name == "core-tail-decimal":
        make_decimal(n, seed, path)
        return
    SHIFT = shift_for(scale if scale else n * 7500)
    rng = random.Random(seed)
    nums, arcs = family(name, n, scale, rng)
    write_flow_file(path, name, len(nums), arcs, (exact_text(nums[h] - nums[t]) for h, t in arcs))
    with open(path + ".truth", "w") as out:
        out.write(f"shift {SHIFT}\n")
        out.write("\n".join(map(str, nums)) + "\n")


def round_half_away(value):
    """value: a Fraction; the nearest integer, halves away from zero."""
    magnitude = abs(value)
    whole = int(magnitude)
    if magnitude - whole >= Fraction(1, 2):
        whole += 1
    return whole if value >= 0 else -whole


def near_boundary(value):
    """Whether value (in units of the 4th decimal) lies within 1e-6 of a rounding boundary."""
    frac = abs(value) - int(abs(value))
    return abs(frac - Fraction(1, 2)) < Fraction(1, 100)


def printed_potentials(path):
    values = {}
    for line in open(path):
        fields = line.split()
        if len(fields) == 4 and fields[0].isdigit() and fields[1].startswith("n"):
            values[fields[1]] = fields[2]
    return values


def check(flow_path, output_path, xrange=None):
    global SHIFT
    lines = open(flow_path + ".truth").read().split("\n")
    if lines[0] == "core-tail-decimal":
        # Exact potentials x as fractions: numerators over a common denominator 1.
        exact_values = decimal_truth(flow_path)
    else:
        SHIFT = int(lines[0].split()[1])
        nums = [int(line) for line in lines[1:] if line]
        n, total = len(nums), sum(nums)
        exact_values = [Fraction(n * num - total, n << SHIFT) for num in nums]
    nums = exact_values
    n = len(nums)
    printed = printed_potentials(output_path)
    if len(printed) != n:
        print(f"printed {len(printed)} of {n} potentials")
        return 1
    lo, hi = min(nums), max(nums)
    wrong = forgiven = 0
    worst = 0
    for v, num in enumerate(nums):
        if xrange:
            x1, x2 = xrange
            exact = ((num - lo) * (x2 - x1) / (hi - lo) + x1) * 10**4
        else:
            exact = num * 10**4
        text = printed[f"n{v}"]
        shown = int(text.replace(".", "").replace("-", "")) * (-1 if text.startswith("-") else 1)
        if shown != round_half_away(exact):
            if near_boundary(exact):
                forgiven += 1
                continue
            wrong += 1
            worst = max(worst, abs(shown - round_half_away(exact)))
    print(f"nodes {n} wrong {wrong} forgiven {forgiven} worst {worst} (units of the 4th decimal)")
    return 1 if wrong else 0


def main(argv):
    if len(argv) == 7 and argv[1] == "make":
        make(argv[2], int(argv[3]), int(argv[4]), int(argv[5]), argv[6])
        return 0
    if len(argv) in (4, 5) and argv[1] == "check":
        xrange = None
        if len(argv) == 5:
            xrange = tuple(Fraction(x) for x in argv[4].split(","))
        return check(argv[2], argv[3], xrange)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
