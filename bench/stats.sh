# Sourced by the benchmark scripts: paired runs and their medians.

# The median of the numbers given.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# compare LABEL RUNS SCALE UNIT TARGET A B
#
# Calls the functions A and B (each prints one number and gets the run's index)
# RUNS times in pairs, alternating which goes first so that drift hits both sides
# alike. Prints the median of each side divided by SCALE, in UNIT, and the median
# of the pairs' ratios A/B against TARGET.
compare() {
    local label=$1 runs=$2 scale=$3 unit=$4 target=$5 a=$6 b=$7 i x y
    local -a xs=() ys=() ratios=()
    for ((i = 0; i < runs; i++)); do
        if ((i % 2 == 0)); then
            x=$("$a" "$i")
            y=$("$b" "$i")
        else
            y=$("$b" "$i")
            x=$("$a" "$i")
        fi
        xs+=("$x")
        ys+=("$y")
        ratios+=("$(awk -v x="$x" -v y="$y" 'BEGIN { print x / y }')")
    done
    awk -v label="$label" -v runs="$runs" -v unit="$unit" -v target="$target" \
        -v x="$(median "${xs[@]}")" -v y="$(median "${ys[@]}")" -v r="$(median "${ratios[@]}")" \
        -v scale="$scale" 'BEGIN {
            printf "%-36s %9.1f %-2s vs %9.1f %-2s  ratio %.3f  (target <= %s: %s, %d pairs)\n",
                label, x / scale, unit, y / scale, unit, r, target, r <= target ? "met" : "MISSED", runs
        }'
}
