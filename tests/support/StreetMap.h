#pragma once
#include <QByteArray>

// Street-map tiles drawn here, for the pictures of the app and the demo's stand-in tile
// server. Each tile is drawn from its place in the world, so roads, blocks and the river
// run on across tile edges as on a real map server's tiles.
namespace StreetMap {

// The PNG of tile (x, y) at zoom z of the standard web-map scheme.
QByteArray tilePng(int z, int x, int y);

} // namespace StreetMap
