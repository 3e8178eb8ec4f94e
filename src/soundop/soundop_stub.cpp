// soundop: filled in by its own work.
namespace soundop {}
