// Product facts that some texts quote. Both languages read them from here so
// the English and Chinese texts can never name different hosts or licences.

/** Host name of the product website, as shown to the user (no scheme). */
export const productWebsiteHost = 'jorvabel.app';

/** Address of the project's source repository; also the link example of the onboarding guide. */
export const sourceRepositoryAddress = 'https://github.com/jorvabel/jorvabel';

/** Name of the licence the product is published under, shown on the About page. */
export const licenceName = 'MIT License';
