// effects: filled in by its own work.
namespace effects {}
