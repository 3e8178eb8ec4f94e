// selectF: filled in by its own work.
namespace selectF {}
