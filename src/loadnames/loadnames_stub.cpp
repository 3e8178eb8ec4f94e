// loadnames: filled in by its own work.
namespace loadnames {}
