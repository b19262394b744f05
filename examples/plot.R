# Draws a varnel graph data file as an SVG picture.
#
# Called by varnel as:  Rscript plot.R <name> <input folder> <output folder> <R library folder>
# Reads <input folder>/<name>.graph_data.txt and writes <output folder>/<name>.svg:
# every solved component in its own colour, nodes placed upwards by potential and labelled
# with name and weight, spanning-tree arcs solid (labelled with their flow), chords dashed
# and labelled with the flow sum around the cycle they close.

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 3) {
  stop("usage: plot.R <name> <input folder> <output folder> [R library folder]")
}
name <- args[[1]]
input_dir <- args[[2]]
output_dir <- args[[3]]
if (length(args) >= 4 && dir.exists(args[[4]])) {
  .libPaths(c(args[[4]], .libPaths()))
}

suppressPackageStartupMessages({
  library(igraph)
  library(dplyr)
  library(readr)
  library(stringr)
  library(RColorBrewer)
})

# The eleven "key = value" lines of the graph data file. Given through a connection, the path
# is always a file: read_lines takes a path holding a line feed for literal text.
lines <- read_lines(file(file.path(input_dir, paste0(name, ".graph_data.txt"))))
keys <- str_trim(str_extract(lines, "^[^=]*"))
values <- str_trim(str_replace(lines, "^[^=]*=", ""))
field <- function(key) values[match(key, keys)]

numbers <- function(key) {
  inner <- str_remove_all(field(key), "^\\[|\\]$")
  if (str_length(inner) == 0) return(numeric(0))
  as.numeric(str_split(inner, ",\\s*")[[1]])
}

project <- field("project_name")
node_names <- if (str_length(field("nodes")) == 0) character(0) else
  str_split(field("nodes"), ",")[[1]]
component <- numbers("component")
potential <- numbers("potential")
weight <- numbers("weights")
heads <- numbers("idxin")
tails <- numbers("idxout")
flows <- numbers("flowvalues")
chords <- numbers("chords_idxs")
cycle_sums <- numbers("cycle_inconsistency")

dir.create(output_dir, recursive = TRUE, showWarnings = FALSE)
svg(file.path(output_dir, paste0(name, ".svg")), width = 10, height = 7)
par(mar = c(1, 1, 3, 1))

if (length(node_names) == 0) {
  plot.new()
  title(main = paste0(project, ": no component of two or more nodes"))
  invisible(dev.off())
  quit(save = "no")
}

# Arcs name nodes by their position in the flow file; only the active nodes are listed, and
# every one of them ends some arc, so the k-th smallest arc end is the k-th listed node.
active_idx <- sort(unique(c(heads, tails)))
vertex_of <- function(idx) match(idx, active_idx)

arcs <- tibble(
  arc = seq_along(flows),
  from = vertex_of(tails),
  to = vertex_of(heads),
  flow = flows
) %>%
  mutate(chord = arc %in% chords) %>%
  left_join(tibble(arc = chords, cycle_sum = cycle_sums), by = "arc") %>%
  mutate(label = if_else(chord, paste0("\u03a3 ", format(cycle_sum)), format(flow)))

g <- igraph::make_empty_graph(n = length(node_names), directed = TRUE)
g <- igraph::add_edges(g, as.vector(rbind(arcs$from, arcs$to)))

# Potential upwards; within a component the nodes are spread sideways by a force-directed
# layout that keeps their heights, and the components stand side by side.
layout <- matrix(0, nrow = length(node_names), ncol = 2)
left <- 0
for (comp in sort(unique(component))) {
  members <- which(component == comp)
  sub <- igraph::induced_subgraph(g, members)
  heights <- potential[members]
  xy <- igraph::layout_with_fr(sub, miny = heights, maxy = heights)
  width <- max(1, length(members) / 2)
  x <- xy[, 1]
  x <- if (diff(range(x)) > 0) (x - min(x)) / diff(range(x)) * width else rep(width / 2, length(x))
  layout[members, 1] <- x + left
  layout[members, 2] <- heights
  left <- left + width + 1.5
}

components <- sort(unique(component))
palette <- rep(brewer.pal(8, "Set2"), length.out = length(components))
vertex_colour <- palette[match(component, components)]

plot(
  g,
  layout = layout,
  rescale = TRUE,
  vertex.color = vertex_colour,
  vertex.frame.color = "grey30",
  vertex.size = 22,
  vertex.shape = "rectangle",
  vertex.size2 = 12,
  vertex.label = paste0(node_names, "\n", format(weight, nsmall = 4)),
  vertex.label.cex = 0.8,
  vertex.label.color = "black",
  vertex.label.family = "sans",
  edge.lty = if_else(arcs$chord, 2, 1),
  edge.color = if_else(arcs$chord, "firebrick", "grey40"),
  edge.width = if_else(arcs$chord, 1.5, 2),
  edge.arrow.size = 0.5,
  edge.label = arcs$label,
  edge.label.cex = 0.75,
  edge.label.color = if_else(arcs$chord, "firebrick", "grey25"),
  edge.label.family = "sans",
  edge.curved = 0.1
)
title(main = project, sub = "solid: spanning tree (flow)   dashed: chord (cycle sum)")
legend(
  "topleft",
  legend = paste("Component", components + 1),
  fill = palette,
  bty = "n",
  cex = 0.8
)
invisible(dev.off())
