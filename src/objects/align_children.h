#pragma once

class TfrxComponent;

// Places the views among Parent's direct children by their Align settings:
// baLeft and baWidth views move right up to their left neighbour (or 0),
// baRight views move and baWidth views grow up to their right neighbour (or
// Parent's width), then baCenter, baBottom and baClient views take their
// place within Parent. Neighbours are views that overlap vertically.
void frxAlignChildViews(TfrxComponent& Parent);
