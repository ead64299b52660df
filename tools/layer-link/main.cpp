// Each layer of the game linked alone, whole, with only the layers it names: a symbol it takes from
// a layer above it is missing here, and the link fails.
int main() {
    return 0;
}
