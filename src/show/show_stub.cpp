// show: filled in by its own work.
namespace show {}
