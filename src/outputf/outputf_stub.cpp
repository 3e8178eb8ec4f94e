// outputf: filled in by its own work.
namespace outputf {}
