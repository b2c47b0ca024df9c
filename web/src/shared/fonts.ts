// The text face in its five subsets; the browser fetches only the subsets a page's text needs.
import "@fontsource-variable/nunito";
