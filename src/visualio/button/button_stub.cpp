// button: filled in by its own work.
namespace button {}
