// Keeps the game library non-empty and is the place where the game's component types are registered.
namespace slumride_game_anchor {
int linked = 0;
}
