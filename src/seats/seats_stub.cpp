// seats: filled in by its own work.
namespace seats {}
