// background: filled in by its own work.
namespace background {}
