// collision: filled in by its own work.
namespace collision {}
