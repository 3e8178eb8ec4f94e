// mainlottery: filled in by its own work.
namespace mainlottery {}
