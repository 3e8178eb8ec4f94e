// convbutton: filled in by its own work.
namespace convbutton {}
