// sound: filled in by its own work.
namespace sound {}
