#!/usr/bin/env bash
# Installs what is missing, builds varnel, and runs it on an example flow file with flow
# analysis, saving and drawing, printing the reports.
# The build tree is "build" unless BUILD_DIR names another one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_dir=${BUILD_DIR:-build}

scripts/setup.sh "$build_dir" -DCMAKE_BUILD_TYPE=Release -- varnel

# varnel reads flow.config from the folder it is started in.
cd examples
varnel=$root/$build_dir/apps/varnel/varnel
"$varnel" --file data/cycles.dat --flow-analysis --save-results --draw-graph

echo
echo "Results file:    examples/data/cycles_output/cycles.results"
echo "Graph data file: examples/data/cycles_output/cycles.graph_data.txt"
echo "Drawing:         examples/plot_output/cycles_output/cycles.svg"
