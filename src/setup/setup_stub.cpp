// setup: filled in by its own work.
namespace setup {}
