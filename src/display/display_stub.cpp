// display: filled in by its own work.
namespace display {}
