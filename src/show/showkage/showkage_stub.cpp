// showkage: filled in by its own work.
namespace showkage {}
